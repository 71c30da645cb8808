#pragma once

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

namespace velyra {

class DemoDevices;

class MainApp : public wxApp {
public:
    MainApp();
    ~MainApp() override;
    bool OnInit() override;
    int OnExit() override;

protected:
    // Fatal messages also reach standard error, for the logs of whoever started us.
    wxAppTraits* CreateTraits() override;

private:
    wxLocale locale_; // lives as long as the application so translations stay active
    std::unique_ptr<DemoDevices> demo_;
};

} // namespace velyra

wxDECLARE_APP(velyra::MainApp);
