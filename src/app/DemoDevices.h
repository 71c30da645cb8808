#pragma once

#include <wx/string.h>

#include <memory>

namespace velyra {

class EventCatalogue;
class MainFrame;

namespace sim {
class DataCellEmulator;
class EmulatedParallelPort;
class EmulatedRxu;
class ZuzEmulator;
} // namespace sim

// The devices of the demo mode: a ZUZ on its adapter, a Data-Cell in a USB
// RXU and an HXU card folder, each holding synthetic incidents. They stand
// behind the same seams as real hardware while this object lives.
class DemoDevices {
public:
    DemoDevices();
    ~DemoDevices();
    DemoDevices(const DemoDevices&) = delete;
    DemoDevices& operator=(const DemoDevices&) = delete;

    // False, with the reason, when a device could not be built.
    bool build(const EventCatalogue& catalogue, wxString& error);
    // The window uses the emulated ZUZ; the card folder is for its card search.
    void attach(MainFrame& frame);
    const wxString& cardFolder() const { return cardFolder_; }

private:
    std::unique_ptr<sim::ZuzEmulator> zuz_;
    std::unique_ptr<sim::DataCellEmulator> cell_;
    std::unique_ptr<sim::EmulatedRxu> reader_;
    std::unique_ptr<sim::EmulatedParallelPort> port_;
    wxString cardFolder_;
};

} // namespace velyra
