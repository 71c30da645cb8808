#include "app/GuiWaitNotifier.h"

#include <wx/app.h>
#include <wx/busyinfo.h>

namespace velyra {
namespace {

class BusyInfoNotice : public BusyNotice {
public:
    explicit BusyInfoNotice(const wxString& message) : info_(message) {}

private:
    wxBusyInfo info_;
};

} // namespace

void GuiWaitNotifier::yield() {
    // Only pending events: a wait must not start a second command meanwhile.
    if (wxTheApp) wxTheApp->Yield(true);
}

std::unique_ptr<BusyNotice> GuiWaitNotifier::showBusy(const wxString& message) {
    return std::make_unique<BusyInfoNotice>(message);
}

} // namespace velyra
