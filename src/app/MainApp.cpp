#include "app/MainApp.h"

#include "app/CommandLine.h"
#include "app/DemoDevices.h"
#include "app/LanguageChoice.h"
#include "app/MainFrame.h"
#include "app/PrerenderedCheckMarks.h"
#include "app/ProgramEnvironment.h"
#include "storage/NewFile.h"
#include "storage/ProgramFolders.h"
#include "storage/ProgramTempFolder.h"

#include <wx/apptrait.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdio>

wxIMPLEMENT_APP(velyra::MainApp);

namespace velyra {
namespace {

class MainAppTraits : public wxGUIAppTraits {
public:
    bool SafeMessageBox(const wxString& text, const wxString& title) override {
        std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(title.utf8_str()),
                     static_cast<const char*>(text.utf8_str()));
        std::fflush(stderr);
        return wxGUIAppTraits::SafeMessageBox(text, title);
    }
};

bool enterWorkingDirectory(const wxString& requested) {
    wxString dir = requested;
    if (dir.empty()) {
        dir = defaultWorkingFolder(runningProgramFolder());
        // The per-user folder of an installed program holds patient records: the user's alone.
        if (!wxDirExists(dir)) MakePrivateFolder(dir, true);
    }
    if (wxSetWorkingDirectory(dir)) return true;
    std::fprintf(stderr, "velyra: cannot enter working folder %s\n", static_cast<const char*>(dir.utf8_str()));
    return false;
}

} // namespace

MainApp::MainApp() { PrepareProgramEnvironment(); }
MainApp::~MainApp() = default;

wxAppTraits* MainApp::CreateTraits() { return new MainAppTraits; }

int MainApp::OnExit() {
    demo_.reset(); // the window and its links are gone by now
    return wxApp::OnExit();
}

bool MainApp::OnInit() {
    const CommandLineOptions options = parseCommandLine(argv.GetArguments());
    if (!options.valid) {
        std::fprintf(stderr, "velyra: %s\nusage: velyra [--workdir DIR] [--card DIR]... [--demo]\n",
                     static_cast<const char*>(options.error.utf8_str()));
        return false;
    }
    // Card folders are named relative to where the program was started.
    std::vector<wxString> cardFolders;
    for (const wxString& folder : options.cardFolders) {
        wxFileName name = wxFileName::DirName(folder);
        name.MakeAbsolute();
        cardFolders.push_back(name.GetPath());
    }
    if (!enterWorkingDirectory(options.workDir)) return false;

    const std::string word = readLanguageChoice(kLanguageChoiceFile, wxLocale::GetSystemLanguage());
    {
        // A missing system locale must not put a warning box before the main
        // window; the catalogues are still used.
        wxLogNull quiet;
        locale_.Init(languageForWord(word), wxLOCALE_LOAD_DEFAULT);
    }
    // Translations of the working folder win over those shipped with the program.
    std::vector<wxString> languageFolders;
    for (const wxString& folder : dataFolders(runningProgramFolder())) {
        const wxString path = folder.empty() ? wxString("Languages") : folder + wxFILE_SEP_PATH + "Languages";
        if (!wxDirExists(path)) continue;
        wxLocale::AddCatalogLookupPathPrefix(path);
        languageFolders.push_back(path);
    }
    locale_.AddCatalog("vlrmsgs");
    locale_.AddCatalog("wxstd");

    UsePrerenderedCheckMarks();
    const wxString interfaceCode = locale_.GetCanonicalName().Left(2);
    auto* frame = new MainFrame(nullptr, interfaceCode, wxID_ANY, options.demo ? _(" Velyra - Demo") : " Velyra",
                                wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    ClearStaleProgramTempFolders(); // after the frame: its log records what was cleared
    if (options.demo) {
        demo_ = std::make_unique<DemoDevices>();
        wxString error;
        if (demo_->build(frame->catalogue(), error)) {
            demo_->attach(*frame);
            cardFolders.push_back(demo_->cardFolder());
            wxLogMessage("Demo mode: emulated ZUZ, Data-Cell in a USB RXU and HXU card in %s", demo_->cardFolder());
        } else {
            wxLogError("Demo devices could not be built: %s", error);
        }
    }
    wxLogMessage("Working folder %s; translations looked up in: %s", wxGetCwd(),
                 languageFolders.empty() ? wxString("none found") : joinPaths(languageFolders));
    frame->SetCardFolders(cardFolders);
    SetTopWindow(frame);
    frame->Centre(wxBOTH);
    frame->Show();
    return true;
}

} // namespace velyra
