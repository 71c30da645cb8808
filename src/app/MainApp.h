#pragma once

#include <wx/app.h>
#include <wx/intl.h>

namespace velyra {

class MainApp : public wxApp {
public:
    bool OnInit() override;

protected:
    // Fatal messages also reach standard error, for the logs of whoever started us.
    wxAppTraits* CreateTraits() override;

private:
    wxLocale locale_; // lives as long as the application so translations stay active
};

} // namespace velyra

wxDECLARE_APP(velyra::MainApp);
