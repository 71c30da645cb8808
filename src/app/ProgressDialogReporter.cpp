#include "app/ProgressDialogReporter.h"

namespace velyra {

void ProgressDialogReporter::open(const wxString& title, const wxString& message, int range, bool cancellable) {
    close();
    range_ = range > 0 ? range : 1;
    lastPercent_ = -1;
    int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE;
    if (cancellable) style |= wxPD_CAN_ABORT;
    dialog_ = std::make_unique<wxProgressDialog>(title, message, range_, parent_, style);
}

bool ProgressDialogReporter::update(int value, const wxString* message) {
    if (!dialog_) return true;
    if (value > range_) value = range_;
    const int percent = static_cast<int>(static_cast<long long>(value) * 100 / range_);
    if (!message && percent == lastPercent_ && value != range_) return !dialog_->WasCancelled();
    lastPercent_ = percent;
    ++redraws_;
    return dialog_->Update(value, message ? *message : wxString());
}

void ProgressDialogReporter::close() { dialog_.reset(); }

} // namespace velyra
