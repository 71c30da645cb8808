// The emulated ZUZ is strict: what a real ZUZ would not answer, it does not.
#include "simulation/ZuzEmulator.h"

#include "devices/Clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace velyra::sim {
namespace {

using namespace ftdi;
using namespace zuz;

class Host {
public:
    explicit Host(ZuzEmulator& zuz) : zuz_(zuz) {
        EXPECT_EQ(FT_OK, zuz_.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_DESCRIPTION, &handle_));
        EXPECT_EQ(FT_OK, zuz_.FT_SetTimeouts(handle_, 975, 850));
    }
    ~Host() { zuz_.FT_Close(handle_); }

    void write(const uint8_t* bytes, DWORD size) {
        DWORD written = 0;
        EXPECT_EQ(FT_OK, zuz_.FT_Write(handle_, bytes, size, &written));
    }
    void send(const Packet& packet) { write(packet.data(), kPacketSize); }
    void command(const CommandCode& code) { send(commandPacket(code)); }
    // Everything the ZUZ sends within the read timeout.
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> all(4096);
        DWORD got = 0;
        EXPECT_EQ(FT_OK, zuz_.FT_Read(handle_, all.data(), static_cast<DWORD>(all.size()), &got));
        all.resize(got);
        return all;
    }
    void connect() {
        command(kConnectCommand);
        command(kConnectSecondCommand);
        command(kConnectCommand);
        EXPECT_EQ(4u * kPacketSize, drain().size());  // three acknowledgements and the greeting
    }

private:
    ZuzEmulator& zuz_;
    FT_HANDLE handle_ = nullptr;
};

TEST(ZuzEmulator, WronglyFramedCommandsGetSilence) {
    struct Case {
        const char* name;
        std::function<void(Host&)> act;
    };
    Packet trailing = commandPacket(kSerialNumberCommand);
    trailing[63] = 1;
    const Packet shortPacket = commandPacket(kSerialNumberCommand);
    const Case cases[] = {
        {"before the connection sequence", [](Host& h) { h.command(kSerialNumberCommand); }},
        {"second connection command first", [](Host& h) { h.command(kConnectSecondCommand); }},
        {"bytes after the code", [&](Host& h) { h.connect(); h.send(trailing); }},
        {"a short write", [&](Host& h) { h.connect(); h.write(shortPacket.data(), 63); }},
        {"an acknowledgement outside a dump", [](Host& h) { h.connect(); h.command(kAcknowledgement); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ZuzEmulator zuz(clock);
        Host host(zuz);
        c.act(host);
        EXPECT_TRUE(host.drain().empty());
        EXPECT_FALSE(zuz.protocolErrors().empty());
    }
}

TEST(ZuzEmulator, AdapterComesAndGoes) {
    ManualClock clock;
    ZuzEmulator zuz(clock);
    FT_HANDLE first = nullptr, second = nullptr;
    EXPECT_EQ(FT_DEVICE_NOT_FOUND, zuz.FT_OpenEx("Some other adapter", FT_OPEN_BY_DESCRIPTION, &first));
    EXPECT_EQ(FT_INVALID_PARAMETER, zuz.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_SERIAL_NUMBER, &first));
    ASSERT_EQ(FT_OK, zuz.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_DESCRIPTION, &first));
    EXPECT_EQ(FT_DEVICE_NOT_OPENED, zuz.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_DESCRIPTION, &second));

    zuz.unplug();
    DWORD rx = 0;
    EXPECT_EQ(FT_IO_ERROR, zuz.FT_GetStatus(first, &rx, nullptr, nullptr));
    EXPECT_EQ(FT_IO_ERROR, zuz.FT_Close(first));
    EXPECT_EQ(FT_DEVICE_NOT_FOUND, zuz.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_DESCRIPTION, &second));
    zuz.plugIn();
    EXPECT_EQ(FT_OK, zuz.FT_OpenEx(ZuzEmulator::kDescription, FT_OPEN_BY_DESCRIPTION, &second));
    EXPECT_EQ(FT_INVALID_HANDLE, zuz.FT_GetStatus(&rx, &rx, nullptr, nullptr));
}

} // namespace
} // namespace velyra::sim
