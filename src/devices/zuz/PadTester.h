#pragma once

namespace velyra {

// What the diagnostic tests ask of a ZUZ. Results as the link gives them:
// 100 on success, 101 to 104 for the failures of the protocol.
class PadTester {
public:
    virtual ~PadTester() = default;

    virtual bool isPresent() = 0;
    virtual int runTest(int testNumber, int seconds) = 0;
    virtual int readBatteryLevel(int& level) = 0;
    virtual int readChargeLevel(int& level) = 0;
    virtual int powerDown() = 0;
};

} // namespace velyra
