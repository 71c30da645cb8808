#pragma once

#include "download/UserNotices.h"

class wxWindow;

namespace velyra {

// Source findings shown as warning boxes on the main window.
class GuiUserNotices : public UserNotices {
public:
    explicit GuiUserNotices(wxWindow* parent) : parent_(parent) {}
    void warning(const wxString& message, const wxString& caption) override;

private:
    wxWindow* parent_;
};

} // namespace velyra
