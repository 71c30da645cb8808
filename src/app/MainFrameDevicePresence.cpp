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
    deviceMonitor_ = std::make_unique<DeviceChangeMonitor>();
    if (!deviceMonitor_->isWatching()) return;
    deviceWatch_ = std::make_unique<wxTimer>(this, ID_TIMER_DEVICE_WATCH);
    deviceWatch_->Start(kDeviceWatchMs);
}

void MainFrame::OnDeviceWatch(wxTimerEvent&) {
    // Only from the main loop at rest: a device wait or a modal dialog may be using the ZUZ link.
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (!active || active->IsYielding() || active != wxTheApp->GetMainLoop() || testRunning_) return;
    if (deviceMonitor_->takeChanges()) OnDevicesChanged();
}

void MainFrame::OnDevicesChanged() {
    if (!padLink_) {
        std::unique_ptr<PadLink> link = padLinkFactory_ ? padLinkFactory_() : nullptr;
        if (link && !link->isConnected()) link.reset();
        padLink_ = std::move(link);
        padSource_->setLink(padLink_.get());
    }
    if (padLink_ && !padLink_->isPresent()) {
        padLink_.reset();
        padSource_->setLink(nullptr);
        if (pageState_ == PageState::PadEvents) GoBack();
    }
}

} // namespace velyra
