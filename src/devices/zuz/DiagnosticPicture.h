#pragma once

namespace velyra {

// The pictures of the ZUZ's front panel a diagnostic test shows: what the
// user should see on the device or do with it. The window draws them
// (FSTCanvas); velyra-cli names them.
struct DiagnosticPicture {
    enum Image {
        Beep = 0, InsertBattery, LedClear, LedCpr, LedNone,
        LedPads, LedPlacement, LedShock, LedShockNow, OnOffNow, ImageCount
    };
};

} // namespace velyra
