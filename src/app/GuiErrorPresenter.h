#pragma once

#include "devices/datacell/DataCellLink.h"

class wxWindow;

namespace velyra {

// A device link's error as a message box with the error icon over a window.
class GuiErrorPresenter : public ErrorPresenter {
public:
    explicit GuiErrorPresenter(wxWindow* parent) : parent_(parent) {}
    void showError(const wxString& message, const wxString& caption) override;

private:
    wxWindow* parent_;
};

} // namespace velyra
