// Development aid: saves a PNG of the main window on every page, to look at
// what the program shows. Run under X from a working folder with ZelOptions
// (see kUsage). Each page is grabbed from the X server with ImageMagick's "import".
#include "app/DemoDevices.h"
#include "app/MainFrame.h"
#include "app/PrerenderedCheckMarks.h"
#include "app/ProgramEnvironment.h"
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "simulation/ZuzEmulator.h"
#include "download/HxuConfiguration.h"
#include "events/EventCatalogue.h"
#include "management/AedConfigDialog.h"
#include "management/ClockDialog.h"
#include "management/HxuConfigView.h"
#include "management/PadConfigDialog.h"
#include "simulation/HxuCardWriter.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "export/StandardExportDialog.h"
#include "security/ChangeSettingsDialog.h"
#include "app/SavedRecordsSharing.h"
#include "app/SharedAuditDialog.h"
#include "app/SharedFetchDialog.h"
#include "app/UserHelp.h"
#include <wx/progdlg.h>
#include <wx/config.h>
#include "central/SharedServerSetting.h"
#include "security/ChooseOwnPasswordDialog.h"
#include "security/PasswordAttempts.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/SyntheticIncident.h"
#include "storage/RecordTrash.h"
#include "app/DeletedRecordsDialog.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"
#include "support/PrinterPage.h"
#include "viewer/EcgPrintout.h"
#include "viewer/EcgStripView.h"
#include "viewer/EventViewerDialog.h"
#include "viewer/ScreenCalibrationDialog.h"

#include <wx/dcmemory.h>
#include <wx/print.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <wx/combobox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage: ui_screenshots OUTDIR [LANGUAGE-CODE [lists|review|strips]]\n"
    "Saves a PNG of every page and window of Velyra in OUTDIR (an existing folder),\n"
    "in the language given (en when none). Run under X from a working folder holding\n"
    "ZelOptions/ and Languages/ (the build's run folder); needs ImageMagick's \"import\".\n"
    "  lists   the saved records and the viewer's event search and voice slider\n"
    "  review  the resuscitation review's windows and page\n"
    "  strips  the viewer's strips at paper scale, zoomed, with calipers and impedance\n";

// Answers every dialog as a user who agrees would: the password, then OK or Yes.
class AnswerEveryDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (auto* prompt = dynamic_cast<velyra::PasswordPromptDialog*>(dialog)) {
            prompt->passwordField()->SetValue("kumquats");
            prompt->AcceptEntered();
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

void settle() {
    for (int i = 0; i < 60; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

void capture(wxWindow* window, const wxString& path) {
    settle();
    // The X server counts display pixels: at GDK_SCALE=2, twice the window's units.
    const double scale = window->GetContentScaleFactor();
    const wxRect logical = window->GetScreenRect();
    const wxRect rect(wxPoint(static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale)),
                      wxSize(static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)));
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage %s", rect.width,
                                              rect.height, rect.x, rect.y, path);
    wxArrayString output;
    wxExecute(command, output, wxEXEC_SYNC | wxEXEC_NODISABLE);
    settle();
    std::printf("%s %dx%d\n", static_cast<const char*>(path.utf8_str()), rect.width, rect.height);
}

class ScreenshotApp : public wxApp {
public:
    // The windows as the program shows them.
    ScreenshotApp() { velyra::PrepareProgramEnvironment(); }

    bool OnInit() override {
        if (argc < 2) return false;
        wxInitAllImageHandlers();
        velyra::UsePrerenderedCheckMarks();
        const wxString out = argv[1];
        const wxString code = argc > 2 ? argv[2] : wxString("en");
        if (code != "en") {
            const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
            locale_.Init(info ? info->Language : wxLANGUAGE_ENGLISH);
            wxLocale::AddCatalogLookupPathPrefix("Languages");
            locale_.AddCatalog("vlrmsgs");
        }
        using velyra::PageState;
        auto* frame = new velyra::MainFrame(nullptr, code, wxID_ANY, " Velyra", wxDefaultPosition,
                                            wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame->Show();
        // "review" as the third argument: only the resuscitation review's windows and page.
        // "lists": the saved records maximised, filtered and sorted; the viewer's event search and voice slider.
        if (argc > 3 && argv[3] == wxString("lists")) {
            captureLists(frame, out, code);
            frame->Destroy();
            return false;
        }
        if (argc > 3 && argv[3] == wxString("review")) {
            captureReview(frame, out, code);
            frame->Destroy();
            return false;
        }
        // "strips": the viewer's strips at paper scale, with calipers, zoomed, with impedance; a strip page.
        if (argc > 3 && argv[3] == wxString("strips")) {
            captureStrips(frame, out, code);
            frame->Destroy();
            return false;
        }
        const struct { PageState page; const char* name; } pages[] = {
            {PageState::Home, "home"}, {PageState::Pad, "zuz"}, {PageState::Aed, "aed"},
            {PageState::Hxu, "hxu"}, {PageState::HxuEvents, "events"}, {PageState::PadSettings, "zuz-settings"},
            {PageState::AedSettings, "aed-settings"}, {PageState::DiagnosticTests, "diagnostics"},
            {PageState::SavedRecords, "saved-records"},
        };
        for (const auto& p : pages) {
            frame->ShowPage(p.page);
            capture(frame, wxString::Format("%s/%s-%s.png", out, code, p.name));
        }
        captureShared(frame, out, code);
        captureHxu(frame, out, code);
        captureDiagnostics(frame, out, code);
        captureDemo(frame, out, code);
        captureDialogs(frame, out, code);
        {
            auto* aed = new velyra::AedConfigDialog(frame, false);
            aed->SetVolume(3);
            aed->SetRecording(true);
            aed->SetBacklight(90);
            aed->SetSelfTest(true);
            aed->SetMetronome(false);
            aed->SetCapacity(7599200);
            aed->Show();
            capture(aed, wxString::Format("%s/%s-aed-config.png", out, code));
            aed->Destroy();
        }
        frame->Destroy();
        return false;
    }

private:
    // Xvfb runs no window manager, which is what maximises a window: there the
    // window is given the whole screen as maximising would.
    static void maximise(wxTopLevelWindow* window) {
        const wxSize before = window->GetSize();
        window->Maximize();
        settle();
        if (window->GetSize() == before) window->SetSize(wxGetClientDisplayRect());
        settle();
    }

    void captureLists(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        const struct { const char* key; const char* name; const char* id; const char* forename; const char* surname; const char* date; } kRecords[] = {
            {"AED12345678010326143005", "Subject0001", "P-1042", "Anna", "Weber", "01 Mar 2026 14:30:05 CET"},
            {"ZUZ87654321120225090000", "Subject0002", "P-9", "Bruno", "Adler", "12 Feb 2025 09:00:00 CET"},
            {"HXU99887766311226235959", "Training0001", "", "", "", "31 Dec 2026 23:59:59 CET"},
            {"AED12345678150126080000", "Subject0003", "P-1043", "Chiara", "Rossi", "15 Jan 2026 08:00:00 CET"},
            {"AED12345678200326113000", "Subject0004", "P-77", "Dmitri", "Volkov", "20 Mar 2026 11:30:00 CET"},
            {"ZUZ87654321040426170500", "Subject0005", "P-1100", "Emre", "Yilmaz", "04 Apr 2026 17:05:00 CEST"},
        };
        for (const auto& r : kRecords) {
            RecordEntry e;
            e.key = r.key;
            const wxString type = wxString(r.name).Left(wxStrlen(r.name) - 4);
            frame->records().AddRecordType(type);
            e.recordName = frame->records().GetNextRecordName(type);
            e.patientId = r.id;
            e.forename = r.forename;
            e.surname = r.surname;
            e.eventDateTime = r.date;
            frame->records().AddRecord(e);
        }
        frame->FillSavedRecordsList();
        frame->ShowPage(PageState::SavedRecords);
        capture(frame, wxString::Format("%s/%s-saved-records-fitted.png", out, code));
        {
            RecordTrash(frame->records()).moveToTrash({"AED12345678200326113000"});
            frame->FillSavedRecordsList();
            auto* trash = new DeletedRecordsDialog(frame, frame->records());
            trash->Show();
            capture(trash, wxString::Format("%s/%s-deleted-records.png", out, code));
            trash->Destroy();
        }
        maximise(frame);
        frame->SetSavedFilter("2026");
        frame->SortSavedRecords(2);
        frame->SortSavedRecords(2); // newest first
        capture(frame, wxString::Format("%s/%s-saved-records-maximised.png", out, code));
        frame->Maximize(false);
        frame->SetSize(frame->GetMinSize());
        settle();
        // A filter that finds nothing says so beside the box.
        frame->SetSavedFilter("zzzz");
        capture(frame, wxString::Format("%s/%s-saved-records-no-match.png", out, code));
        frame->SetSavedFilter("");

        RecordsIndex index;
        const wxDateTime start(31, wxDateTime::Jul, 2026, 14, 30, 5);
        sim::SyntheticIncident synthetic;
        if (!sim::buildIncident(frame->catalogue(), sim::typicalRescue(sim::DeviceKind::Aed, "12345678", start), synthetic))
            return;
        IncidentInfo info(0, 1, 2);
        info.setSerial("12345678");
        info.setStartTime(start);
        auto incident = std::make_unique<Incident>(frame->catalogue(), info.name());
        incident->rawEvents() = synthetic.events;
        incident->ecg() = synthetic.ecg;
        incident->voice() = synthetic.voice;
        incident->formatEcgForDisplay();
        incident->buildEventList();
        incident->writeTemporaryVoiceFile();
        auto* viewer = new EventViewerDialog(std::move(incident), &index, frame, start.Format("%d/%m/%Y %H:%M:%S"),
                                             _("*Untitled"));
        viewer->Show();
        viewer->WaitForAnalysis();
        capture(viewer, wxString::Format("%s/%s-viewer-events.png", out, code));
        viewer->SetEventSearch(code == "fr" ? "choc" : "shock");
        viewer->SetVoicePosition(95500);
        capture(viewer, wxString::Format("%s/%s-viewer-search-voice.png", out, code));
        viewer->SetEventSearch("");
        maximise(viewer);
        capture(viewer, wxString::Format("%s/%s-viewer-maximised.png", out, code));
        viewer->Destroy();
    }

    // The event viewer with its case timeline and summary for a ZUZ rescue (impedance,
    // shocks, CPR) and a Data-Cell rescue (no impedance), and the printout's summary page.
    void captureReview(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        RecordsIndex index;
        const wxDateTime start(31, wxDateTime::Jul, 2026, 14, 30, 5);
        for (const auto device : {sim::DeviceKind::Zuz, sim::DeviceKind::Aed}) {
            sim::SyntheticIncident synthetic;
            if (!sim::buildIncident(frame->catalogue(), sim::typicalRescue(device, "12345678", start), synthetic)) continue;
            const bool zuz = device == sim::DeviceKind::Zuz;
            IncidentInfo info(0, 1, zuz ? -1 : 2);
            info.setSerial("12345678");
            info.setStartTime(start);
            auto incident = std::make_unique<Incident>(frame->catalogue(), info.name());
            incident->rawEvents() = synthetic.events;
            incident->ecg() = synthetic.ecg;
            if (zuz) incident->icg() = synthetic.icg;
            incident->formatEcgForDisplay();
            incident->buildEventList();
            auto* viewer = new EventViewerDialog(std::move(incident), &index, frame, start.Format("%d/%m/%Y %H:%M:%S"),
                                                 _("*Untitled"));
            viewer->Show();
            viewer->WaitForAnalysis();
            const wxString kind = zuz ? "zuz" : "datacell";
            capture(viewer, wxString::Format("%s/%s-review-%s.png", out, code, kind));
            if (zuz) {
                viewer->ShowRowsAround(75);
                viewer->ShowImpedance(true);
                capture(viewer, wxString::Format("%s/%s-review-%s-impedance.png", out, code, kind));
            }
            EcgPrintout printout(viewer, viewer->incident(), viewer->PrintEntry(), viewer->PrintTitle(), viewer->review());
            wxBitmap page(620, 877);
            wxMemoryDC dc(page);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            test::useA4PrinterPage(printout, dc);
            printout.OnPreparePrinting();
            printout.OnPrintPage(printout.textPages() + 1);
            dc.SelectObject(wxNullBitmap);
            page.SaveFile(wxString::Format("%s/%s-printout-summary-%s.png", out, code, kind), wxBITMAP_TYPE_PNG);
            viewer->Destroy();
        }
    }

    void captureStrips(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        RecordsIndex index;
        const wxDateTime start(31, wxDateTime::Jul, 2026, 14, 30, 5);
        sim::SyntheticIncident synthetic;
        if (!sim::buildIncident(frame->catalogue(), sim::typicalRescue(sim::DeviceKind::Zuz, "12345678", start), synthetic))
            return;
        IncidentInfo info(0, 1, -1);
        info.setSerial("12345678");
        info.setStartTime(start);
        auto incident = std::make_unique<Incident>(frame->catalogue(), info.name());
        incident->rawEvents() = synthetic.events;
        incident->ecg() = synthetic.ecg;
        incident->icg() = synthetic.icg;
        incident->formatEcgForDisplay();
        incident->buildEventList();
        auto* viewer = new EventViewerDialog(std::move(incident), &index, frame, start.Format("%d/%m/%Y %H:%M:%S"),
                                             _("*Untitled"));
        viewer->Show();
        viewer->WaitForAnalysis();
        viewer->WarpPointer(2, 2); // no tooltip over the strips
        EcgStripView& strips = *viewer->strips();
        capture(viewer, wxString::Format("%s/%s-strips-default.png", out, code));
        // At 25 mm/s and 10 mm/mV with the grid, two calipers on it.
        StripScreenScale paper = strips.scale();
        paper.paper = true;
        strips.SetScale(paper);
        strips.ShowFrom(20);
        const double t = strips.viewport().first();
        strips.AddCaliper({t + 1.0, 0.0, t + 1.8, 1.0});
        strips.AddCaliper({t + 3.0, -0.5, t + 3.4, 0.8});
        capture(viewer, wxString::Format("%s/%s-strips-paper-calipers.png", out, code));
        // Fibrillation before the first shock, zoomed in.
        paper.paper = false;
        strips.SetScale(paper);
        strips.ClearCalipers();
        strips.HandleKey(WXK_HOME);
        strips.HandleKey('S');
        strips.ZoomTime(1, strips.viewport().first() + 15);
        strips.ZoomAmplitude(1);
        capture(viewer, wxString::Format("%s/%s-strips-vf-zoomed.png", out, code));
        strips.ZoomAmplitude(-1);
        strips.ZoomTime(-1, strips.viewport().first());
        viewer->ShowRowsAround(75);
        viewer->ShowImpedance(true);
        capture(viewer, wxString::Format("%s/%s-strips-impedance.png", out, code));
        viewer->ShowImpedance(false);
        while (strips.ZoomTime(-1, 0)) {}
        capture(viewer, wxString::Format("%s/%s-strips-whole.png", out, code));
        {
            EcgPrintout printout(viewer, viewer->incident(), viewer->PrintEntry(), viewer->PrintTitle(), viewer->review());
            printout.SetCalipers({{21.0, 0.0, 21.8, 1.0}});
            wxBitmap page(1240, 1754);
            wxMemoryDC dc(page);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            test::useA4PrinterPage(printout, dc);
            printout.OnPreparePrinting();
            printout.OnPrintPage(printout.textPages() + EcgPrintout::kSummaryPages + 1);
            dc.SelectObject(wxNullBitmap);
            page.SaveFile(wxString::Format("%s/%s-printout-strips.png", out, code), wxBITMAP_TYPE_PNG);
        }
        {
            auto* calibrate = new ScreenCalibrationDialog(viewer, strips.scale().pixelsPerMm);
            calibrate->Show();
            capture(calibrate, wxString::Format("%s/%s-calibrate.png", out, code));
            calibrate->Destroy();
        }
        viewer->Destroy();
    }

    // A generated HXU card through the pages, and its configuration view.
    void captureHxu(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        const wxString folder = wxFileName::CreateTempFileName("velyra-card");
        wxRemoveFile(folder);
        wxMkdir(folder);
        sim::HxuCardImage card;
        if (!sim::buildDemoHxuCard(frame->catalogue(), {}, wxDateTime(20, wxDateTime::Mar, 2026, 9, 15, 0), 6, card) ||
            !card.write(folder))
            return;
        frame->SetCardFolders({folder});
        frame->ShowPage(PageState::Home);
        if (!frame->FindCardDrive()) return;
        frame->ShowPage(PageState::Hxu);
        frame->ShowHxuEvents();
        capture(frame, wxString::Format("%s/%s-hxu-events.png", out, code));
        HxuConfiguration values;
        if (HxuConfiguration::load(folder, frame->cardSource(), wxDateTime(20, wxDateTime::Mar, 2026), values)) {
            auto* view = new HxuConfigView(frame, values);
            view->Show();
            capture(view, wxString::Format("%s/%s-hxu-config.png", out, code));
            view->Destroy();
        }
        frame->ShowPage(PageState::Home);
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

    // The event lists of the demo devices.
    void captureDemo(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        DemoDevices demo;
        wxString error;
        if (!demo.build(frame->catalogue(), error)) {
            std::printf("demo devices: %s\n", static_cast<const char*>(error.utf8_str()));
            return;
        }
        demo.attach(*frame);
        frame->ShowPage(PageState::Aed);
        frame->ShowAedEvents();
        capture(frame, wxString::Format("%s/%s-aed-events.png", out, code));
        frame->ShowPage(PageState::Pad);
        frame->ShowPadEvents();
        capture(frame, wxString::Format("%s/%s-zuz-events.png", out, code));
        {
            // The erase, its questions answered, grabbed while it runs.
            AnswerEveryDialog answers;
            answers.Register();
            wxTimer during;
            during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                const wxString path = wxString::Format("%s/%s-zuz-erase.png", out, code);
                const wxString command = wxString::Format("import -window root %s", path);
                if (std::system(command.utf8_str()) == 0) std::printf("%s\n", static_cast<const char*>(path.utf8_str()));
            });
            during.StartOnce(6000);
            frame->EraseDevice();
            answers.Unregister();
        }
        frame->SetPadLink(nullptr);
        frame->SetPadLinkFactory({});
        frame->ShowPage(PageState::Home);
    }

    // An icon test on an emulated ZUZ, grabbed during its countdown and after it.
    void captureDiagnostics(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        ManualClock clock;
        sim::ZuzEmulator zuz(clock);
        frame->SetPadLink(std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr}));
        frame->ShowPage(PageState::DiagnosticTests);
        frame->testChoice()->SetSelection(1);
        wxTimer during;
        during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // Inside the test's own waits: grab at once, without a nested event loop.
            const wxRect rect = frame->GetScreenRect();
            const wxString path = wxString::Format("%s/%s-diagnostics-running.png", out, code);
            const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage %s", rect.width,
                                                      rect.height, rect.x, rect.y, path);
            if (std::system(command.utf8_str()) == 0) std::printf("%s\n", static_cast<const char*>(path.utf8_str()));
        });
        during.StartOnce(1500);
        frame->RunSelectedTest();
        capture(frame, wxString::Format("%s/%s-diagnostics-done.png", out, code));
        {
            auto* clockDialog = new ClockDialog(frame, *frame->padLink());
            clockDialog->Show();
            capture(clockDialog, wxString::Format("%s/%s-zuz-clock.png", out, code));
            clockDialog->Destroy();
        }
        {
            // A ZUZ whose clock lost its time: empty fields, ready to be synchronised.
            zuz.loseClockTime();
            auto* clockDialog = new ClockDialog(frame, *frame->padLink());
            clockDialog->Show();
            capture(clockDialog, wxString::Format("%s/%s-zuz-clock-no-time.png", out, code));
            clockDialog->Synchronize();
            capture(clockDialog, wxString::Format("%s/%s-zuz-clock-synchronized.png", out, code));
            clockDialog->Destroy();
        }
        {
            padconfig::Sector sector{};
            if (frame->padLink()->readConfigSector(sector) == 100) {
                auto* config = new PadConfigDialog(frame);
                config->SetSoftwareVersion("2.4.17");
                config->SetVolume(padconfig::volumeSetting(sector));
                config->SetMetronome(padconfig::metronomeOn(sector));
                config->SetEnergies(padconfig::energyTexts(sector));
                config->SetLanguages(padconfig::languageList(frame->catalogue(), padconfig::languageNumber(sector)));
                config->Show();
                capture(config, wxString::Format("%s/%s-zuz-config.png", out, code));
                config->Destroy();
            }
        }
        frame->SetPadLink(nullptr);
        frame->ShowPage(PageState::Home);
    }

    // The dialogs, shown without a modal loop so they can be grabbed.
    void captureDialogs(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        RecordsIndex index;
        sim::SyntheticIncident synthetic;
        const wxDateTime start(31, wxDateTime::Jul, 2026, 14, 30, 5);
        if (sim::buildIncident(frame->catalogue(), sim::typicalRescue(sim::DeviceKind::Aed, "12345678", start), synthetic)) {
            IncidentInfo info(0, 1, 2);
            info.setSerial("12345678");
            info.setStartTime(start);
            auto incident = std::make_unique<Incident>(frame->catalogue(), info.name());
            incident->rawEvents() = synthetic.events;
            incident->ecg() = synthetic.ecg;
            incident->voice() = synthetic.voice;
            incident->formatEcgForDisplay();
            incident->buildEventList();
            incident->writeTemporaryVoiceFile();
            auto* viewer = new EventViewerDialog(std::move(incident), &index, frame, start.Format("%d/%m/%Y %H:%M:%S"),
                                                 _("*Untitled"));
            viewer->Show();
            capture(viewer, wxString::Format("%s/%s-viewer.png", out, code));
            viewer->SelectEvent(7);
            capture(viewer, wxString::Format("%s/%s-viewer-shock.png", out, code));
            {
                // The printout's first text page and the print preview.
                EcgPrintout printout(viewer, viewer->incident(), viewer->PrintEntry(), viewer->PrintTitle());
                wxBitmap page(620, 877);
                wxMemoryDC dc(page);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                test::useA4PrinterPage(printout, dc);
                printout.OnPreparePrinting();
                printout.OnPrintPage(1);
                dc.SelectObject(wxNullBitmap);
                page.SaveFile(wxString::Format("%s/%s-printout-text.png", out, code), wxBITMAP_TYPE_PNG);
                if (wxPreviewFrame* frame = viewer->ShowPrintPreview()) {
                    capture(frame, wxString::Format("%s/%s-print-preview.png", out, code));
                    frame->Destroy();
                }
            }
            auto* details = new PatientDetailsDialog(viewer, index, start.Format("%d/%m/%Y %H:%M:%S"),
                                                     _("Enter Patient Details"));
            details->Show();
            capture(details, wxString::Format("%s/%s-patient-details.png", out, code));
            details->Destroy();
            for (const bool caseReport : {false, true}) {
                auto* exporter = new StandardExportDialog(viewer, caseReport, wxFileName::GetTempDir());
                exporter->Show();
                capture(exporter, wxString::Format("%s/%s-%s.png", out, code, caseReport ? "case-report" : "export"));
                exporter->Destroy();
            }
            viewer->Destroy();
        }
        if (std::unique_ptr<wxDialog> help = velyra::NewUserHelpWindow(frame)) {
            help->Show();
            capture(help.get(), wxString::Format("%s/%s-help.png", out, code));
        }
        auto* settings = new ChangeSettingsDialog(frame, wxID_ANY, _("Change Settings"));
        settings->Show();
        capture(settings, wxString::Format("%s/%s-settings.png", out, code));
        settings->Destroy();
        auto* prompt = new PasswordPromptDialog(frame, wxID_ANY, _("Password Protection"));
        prompt->Show();
        capture(prompt, wxString::Format("%s/%s-password.png", out, code));
        prompt->Destroy();
        {
            // After two wrong entries: Confirm waits, counting down.
            PasswordAttempts attempts(wxConfigBase::Get());
            attempts.RecordWrong();
            attempts.RecordWrong();
            auto* waiting = new PasswordPromptDialog(frame, wxID_ANY, _("Password Protection"));
            waiting->Show();
            capture(waiting, wxString::Format("%s/%s-password-wait.png", out, code));
            waiting->Destroy();
            attempts.RecordRight();
        }
        auto* choose = new ChooseOwnPasswordDialog(frame);
        choose->Show();
        capture(choose, wxString::Format("%s/%s-choose-password.png", out, code));
        choose->Destroy();
    }

    // The fetch dialog with two listed cases; with VELYRA_SCREENSHOT_SERVER
    // set to a connection string, also the saved-records page connected to it.
    void captureShared(velyra::MainFrame* frame, const wxString& out, const wxString& code) {
        using namespace velyra;
        auto* fetch = new SharedFetchDialog(frame, [](const central::SharedListFilter&,
                                                      std::vector<central::SharedRecordRow>& rows, bool& more) {
            more = true;
            central::SharedRecordRow a, b;
            a = {"AED12345678010326143005", "Subject0001", "Subject", "", "", "", "", "", "", "AED", "12345678",
                 "2026-03-01 14:30:05", false, "jsmith", "", "reviewed", "drmiller", "", ""};
            b = {"ZUZ87654321020326090000", "Ward0003", "Ward", "", "", "", "", "", "", "ZUZ", "87654321",
                 "2026-03-02 09:00:00", true, "akhan", "", "new", "", "", ""};
            rows = {a, b};
            return central::Status::success();
        });
        fetch->sinceField()->SetValue("2026-03-01");
        fetch->Search();
        fetch->Show();
        capture(fetch, wxString::Format("%s/%s-shared-fetch.png", out, code));
        fetch->Destroy();
        {
            // The audit trail of a session, its third row changed afterwards.
            const auto entry = [](const char* id, const char* at, const char* actor, const char* action,
                                  const char* detail) {
                return central::AuditRow{id, at, actor, "AED12345678010326143005", action, detail, "north", {}, true, {}};
            };
            std::vector<central::AuditRow> trail = {
                entry("1", "2026-03-01T15:02:11.204518Z", "jsmith", "upload", ""),
                entry("2", "2026-03-02T08:40:57.019334Z", "drmiller", "download", ""),
                entry("3", "2026-03-02T09:12:30.550871Z", "drmiller", "review change",
                      "new -> reviewed: shock 9 s after analysis"),
                entry("4", "2026-03-02T09:13:02.731115Z", "drmiller", "report", ""),
            };
            std::string previous(32, '\0');
            for (central::AuditRow& row : trail) {
                row.previousSha256 = previous;
                previous = central::auditRowDigest(row);
            }
            trail[2].detail = "new -> reviewed: fine";
            auto* audit = new SharedAuditDialog(frame, trail);
            audit->Show();
            capture(audit, wxString::Format("%s/%s-shared-audit.png", out, code));
            audit->Destroy();
        }
        {
            // As the window waits for a slow server, four seconds into the ten.
            wxProgressDialog connecting(_("Shared Repository"), _("Connecting to the shared repository..."), 10000,
                                        frame, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT);
            connecting.Update(4000);
            capture(&connecting, wxString::Format("%s/%s-shared-connecting.png", out, code));
        }
        wxString server;
        if (!wxGetEnv("VELYRA_SCREENSHOT_SERVER", &server)) return;
        central::SharedServerSetting::Write(wxConfigBase::Get(), server);
        if (!frame->Sharing().Connect()) return;
        frame->FillSavedRecordsList();
        frame->ShowPage(PageState::SavedRecords);
        capture(frame, wxString::Format("%s/%s-saved-records-shared.png", out, code));
    }

    wxLocale locale_;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

// The usage is told before the toolkit starts: with no display, or a display
// but a wrong argument, a window would only stand in the way.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return wxEntry(argc, argv);
}
