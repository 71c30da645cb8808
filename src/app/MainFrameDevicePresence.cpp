// The ZUZ adapter plugged in or pulled out while the program runs.
#include "app/MainFrame.h"

#include "app/GuiWaitNotifier.h"
#include "app/MainFrameIds.h"
#include "devices/platform/DeviceChangeMonitor.h"
#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace velyra {
namespace {

constexpr int kDeviceWatchMs = 500;

} // namespace

void MainFrame::StartDeviceWatch() {
    padLinkFactory_ = [this] {
        return std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{nullptr, nullptr, waits_.get()});
    };
    SetDeviceChangeSource(std::make_unique<DeviceChangeMonitor>());
}

void MainFrame::SetDeviceChangeSource(std::unique_ptr<DeviceChangeSource> source) {
    deviceWatch_.reset();
    deviceChanges_ = std::move(source);
    if (!deviceChanges_ || !deviceChanges_->isWatching()) return;
    deviceWatch_ = std::make_unique<wxTimer>(this, ID_TIMER_DEVICE_WATCH);
    deviceWatch_->Start(kDeviceWatchMs);
}

void MainFrame::OnDeviceWatch(wxTimerEvent&) {
    // Only from the main loop at rest: a device wait or a modal dialog may be using the ZUZ link.
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (!active || active->IsYielding() || active != wxTheApp->GetMainLoop() || testRunning_) return;
    ActOnDeviceChanges();
}

void MainFrame::ActOnDeviceChanges() {
    if (!deviceChanges_) return;
    // Each change in turn: a ZUZ pulled out and plugged in again while the
    // program was busy is dropped and then connected afresh.
    for (DeviceChange change : deviceChanges_->takeChanges()) {
        (void)change;  // the ZUZ's own presence is asked of the link
        OnDevicesChanged();
    }
}

void MainFrame::OnDevicesChanged() {
    if (padLink_ && !padLink_->isPresent()) {
        padLink_.reset();  // closes the old handle before a new one is opened
        padSource_->setLink(nullptr);
        if (pageState_ == PageState::PadEvents) GoBack();
    }
    if (!padLink_) {
        std::unique_ptr<PadLink> link = padLinkFactory_ ? padLinkFactory_() : nullptr;
        if (link && !link->isConnected()) link.reset();
        // A ZUZ whose adapter went with its power is back: connected afresh.
        if (link) padSwitchedOff_ = false;
        padLink_ = std::move(link);
        padSource_->setLink(padLink_.get());
    }
}

} // namespace velyra
