// The ZUZ memory dump through the emulator in both forms, and the link's own
// CPU per packet on a backend that costs next to nothing. The dump counters
// set beside them what the wire needs for the same reads: the emulator gives
// bytes and round trips, a simple model of the adapter gives time.
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "simulation/ZuzEmulator.h"
#include "wxUtility/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/init.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace velyra;

// Full-speed USB bulk: 64-byte packets carrying 62 data bytes after the
// FTDI status bytes, at most 19 per 1 ms frame. A chunk that ends in a part
// packet waits for the adapter's latency timer (16 ms by default); every
// acknowledgement the host writes costs a frame before the next data moves.
double usbSeconds(const zuz::DumpForm& form) {
    const auto read = [](int size) {
        const int packets = (size + 61) / 62;
        const double frames = std::ceil(packets / 19.0) + 1.0;  // data, then the host's acknowledgement
        return (frames + (size % 62 ? 16.0 : 0.0)) / 1000.0;
    };
    return read(form.firstRead) + form.chunkCount * read(form.chunkSize);
}

// A UART at `baud` with 10 bits a byte, plus the acknowledgements.
double uartSeconds(const zuz::DumpForm& form, double baud) {
    const double reads = form.chunkCount + 1.0;
    return (zuz::kMemorySize + reads * zuz::kPacketSize) * 10.0 / baud;
}

struct ScratchFolder {
    ScratchFolder() : path(std::filesystem::temp_directory_path() / ("velyra-zuz-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path, previous;
};

void BM_DumpThroughEmulator(benchmark::State& state) {
    const bool current = state.range(0) == 1;
    const zuz::DumpForm& form = current ? zuz::kCurrentDump : zuz::kEarlierDump;
    ScratchFolder folder;
    ManualClock clock;
    sim::ZuzEmulator zuz(clock, current ? sim::ZuzFirmware::current() : sim::ZuzFirmware::earlier());
    PadLink link(PadLink::kConnect, {&zuz, &clock, nullptr});
    std::vector<uint8_t> image(PadDevice::kMemorySize);
    SilentProgress silent;
    for (auto _ : state) {
        if (!link.downloadMemory(image.data(), silent)) state.SkipWithError("dump failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetLabel(current ? "current form" : "earlier form");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * zuz::kMemorySize);
    state.counters["reads"] = form.chunkCount + 1;
    state.counters["wire_usb_fs_s"] = usbSeconds(form);
    state.counters["wire_uart_115k2_s"] = uartSeconds(form, 115200);
    state.counters["wire_uart_921k6_s"] = uartSeconds(form, 921600);
}
BENCHMARK(BM_DumpThroughEmulator)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Answers every read at once with acknowledgement bytes.
class InstantFtd2xx : public ftdi::Ftd2xx {
public:
    ftdi::FT_STATUS FT_OpenEx(const char*, ftdi::DWORD, ftdi::FT_HANDLE* handle) override {
        *handle = this;
        return ftdi::FT_OK;
    }
    ftdi::FT_STATUS FT_Purge(ftdi::FT_HANDLE, ftdi::DWORD) override { return ftdi::FT_OK; }
    ftdi::FT_STATUS FT_SetTimeouts(ftdi::FT_HANDLE, ftdi::DWORD, ftdi::DWORD) override { return ftdi::FT_OK; }
    ftdi::FT_STATUS FT_Write(ftdi::FT_HANDLE, const void*, ftdi::DWORD size, ftdi::DWORD* written) override {
        *written = size;
        return ftdi::FT_OK;
    }
    ftdi::FT_STATUS FT_Read(ftdi::FT_HANDLE, void* buffer, ftdi::DWORD size, ftdi::DWORD* returned) override {
        std::memcpy(buffer, bytes_, std::min<std::size_t>(size, sizeof bytes_));
        *returned = size;
        return ftdi::FT_OK;
    }
    ftdi::FT_STATUS FT_GetStatus(ftdi::FT_HANDLE, ftdi::DWORD* rx, ftdi::DWORD*, ftdi::DWORD*) override {
        *rx = sizeof bytes_;
        return ftdi::FT_OK;
    }
    ftdi::FT_STATUS FT_Close(ftdi::FT_HANDLE) override { return ftdi::FT_OK; }

private:
    uint8_t bytes_[4096] = {0x11, 0x99, 0x99, 0x11};
};

// 0 sendPacket, 1 waitAck (plain read), 2 a 64-byte receive with a total
// wait, 3 a 3968-byte chunk read.
enum class Step { SendPacket, WaitAck, WaitedReceive, ChunkRead };

void BM_LinkPerPacket(benchmark::State& state) {
    InstantFtd2xx instant;
    ManualClock clock;
    PadLink link(PadLink::kOpenOnly, {&instant, &clock, nullptr});
    const zuz::Packet ack = zuz::commandPacket(zuz::kAcknowledgement);
    std::vector<uint8_t> chunk(zuz::kCurrentDump.chunkSize);
    const auto step = static_cast<Step>(state.range(0));
    for (auto _ : state) {
        switch (step) {
        case Step::SendPacket: benchmark::DoNotOptimize(link.sendPacket(ack.data())); break;
        case Step::WaitAck: benchmark::DoNotOptimize(link.waitAck()); break;
        case Step::WaitedReceive: benchmark::DoNotOptimize(link.receive(chunk.data(), 64, 2000, 2000)); break;
        case Step::ChunkRead: benchmark::DoNotOptimize(link.receive(chunk.data(), zuz::kCurrentDump.chunkSize)); break;
        }
    }
}
BENCHMARK(BM_LinkPerPacket)
    ->Arg(static_cast<int>(Step::SendPacket))
    ->Arg(static_cast<int>(Step::WaitAck))
    ->Arg(static_cast<int>(Step::WaitedReceive))
    ->Arg(static_cast<int>(Step::ChunkRead))
    ->ArgName("step");

} // namespace

int main(int argc, char** argv) {
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
