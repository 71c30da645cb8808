// Dialogs open over the window that opened them, wherever it stands.
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "management/AedConfigDialog.h"
#include "management/ClockDialog.h"
#include "management/PadConfigDialog.h"
#include "security/ChangeSettingsDialog.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/ZuzEmulator.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace velyra {
namespace {

wxPoint centreOf(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

TEST(DialogPlacement, DialogsAreCentredOnTheirParent) {
    test::TempWorkDir dir;
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    PadLink link(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr});
    ASSERT_TRUE(link.isConnected());

    // Away from the screen's centre and from its corner.
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(500, 380), wxSize(700, 560));
    parent->Show();
    wxYield();

    struct Case {
        const char* name;
        std::function<wxDialog*(wxWindow*)> make;
    };
    const Case cases[] = {
        {"clock", [&](wxWindow* p) { return new ClockDialog(p, link); }},
        {"ZUZ configuration", [](wxWindow* p) { return new PadConfigDialog(p); }},
        {"AED configuration", [](wxWindow* p) { return new AedConfigDialog(p, false); }},
        {"password", [](wxWindow* p) { return new PasswordPromptDialog(p, wxID_ANY, "Password Protection"); }},
        {"settings", [](wxWindow* p) { return new ChangeSettingsDialog(p, wxID_ANY, "Change Settings"); }},
    };
    const wxPoint expected = centreOf(parent->GetScreenRect());
    for (const Case& c : cases) {
        wxDialog* dialog = c.make(parent);
        const wxPoint centre = centreOf(dialog->GetScreenRect());
        EXPECT_LE(std::abs(centre.x - expected.x), 2) << c.name;
        EXPECT_LE(std::abs(centre.y - expected.y), 2) << c.name;
        dialog->Destroy();
    }
    parent->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace
} // namespace velyra
