#pragma once

namespace velyra {

// The page the main window shows. One event-list page serves all three device
// kinds, so the state remembers which device filled it.
enum class PageState {
    Home,
    Pad,
    Aed,
    Hxu,
    PadEvents,
    AedEvents,
    HxuEvents,
    PadSettings,
    AedSettings,
    DiagnosticTests,
    SavedRecords,
};

// The pages of the window's page stack, in the order they are added.
enum class Page { Home, Pad, Aed, Hxu, EventList, AedSettings, PadSettings, Diagnostics, SavedRecords, Count };

enum class HeaderPicture { Product, Pad, Aed, Hxu, Count };

Page pageOf(PageState state);
HeaderPicture headerOf(PageState state);
// Where Back leads; Home has no Back and stays Home.
PageState backTargetOf(PageState state);

} // namespace velyra
