#include "app/DemoDevices.h"

#include "app/MainFrame.h"
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "simulation/DataCellEmulator.h"
#include "simulation/HxuCardWriter.h"
#include "simulation/ZuzEmulator.h"
#include "storage/NewFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {
namespace {

const char kZuzSerial[] = "90000001";
const char kAedSerial[] = "90000002";
const char kHxuSerial[] = "90000003";

} // namespace

DemoDevices::DemoDevices() = default;

DemoDevices::~DemoDevices() {
    port_.reset();
    reader_.reset();
    if (!cardFolder_.empty()) wxFileName::Rmdir(cardFolder_, wxPATH_RMDIR_RECURSIVE);
}

bool DemoDevices::build(const EventCatalogue& catalogue, wxString& error) {
    // The last incidents of this morning, the others on the days before.
    const wxDateTime last = wxDateTime::Today() + wxTimeSpan::Hours(8) + wxTimeSpan::Minutes(42);
    std::string why;

    zuz_ = std::make_unique<sim::ZuzEmulator>(systemClock());
    zuz_->setSerial(kZuzSerial);
    if (!sim::buildDemoZuzMemory(catalogue, kZuzSerial, last, zuz_->memory(), &why)) {
        error = "ZUZ: " + why;
        return false;
    }

    cell_ = std::make_unique<sim::DataCellEmulator>(wxDateTime::Now());
    cell_->runClockOn(systemClock());
    if (!sim::buildDemoDataCell(catalogue, kAedSerial, last, *cell_, &why)) {
        error = "Data-Cell: " + why;
        return false;
    }
    reader_ = std::make_unique<sim::EmulatedRxu>(cell_.get());
    port_ = std::make_unique<sim::EmulatedParallelPort>(*cell_);

    sim::HxuCardSettings settings;
    settings.serial = kHxuSerial;
    sim::HxuCardImage card;
    const wxString folder = MakeUniquePrivateFolder(wxFileName::GetTempDir() + wxFILE_SEP_PATH + "velyra-demo-card-");
    if (folder.empty()) {
        error = "HXU card: cannot create a folder in " + wxFileName::GetTempDir();
        return false;
    }
    cardFolder_ = folder;
    if (!sim::buildDemoHxuCard(catalogue, settings, last, 6, card, &why) || !card.write(cardFolder_, &why)) {
        error = "HXU card: " + (why.empty() ? std::string("cannot write the card files") : why);
        return false;
    }
    return true;
}

void DemoDevices::attach(MainFrame& frame) {
    sim::ZuzEmulator* zuz = zuz_.get();
    // The window's waits, so that it keeps painting and its timers tick during long ZUZ operations.
    WaitNotifier* waits = &frame.waitNotifier();
    auto connect = [zuz, waits] {
        return std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{zuz, &systemClock(), waits});
    };
    frame.SetPadLinkFactory(connect);
    frame.SetPadLink(connect());
    frame.SetPadSwitchOn([zuz] { zuz->switchOn(); });
}

} // namespace velyra
