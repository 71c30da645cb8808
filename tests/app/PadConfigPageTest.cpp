#include "app/MainFrameIds.h"
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "management/PadConfigDialog.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/ZuzEmulator.h"
#include "support/MainFrameFixture.h"

#include <wx/combobox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <optional>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

// The main window with an emulated ZUZ, on the ZUZ management page.
class PadConfigPage : public test::MainFrameFixture {
protected:
    void attach(const sim::ZuzFirmware& firmware = sim::ZuzFirmware::current()) {
        frame_->SetPadLink(nullptr); // the link closes while its ZUZ is still there
        zuz.emplace(clock, firmware);
        frame_->SetPadLink(std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&*zuz, &clock, nullptr}));
        ASSERT_TRUE(frame_->padLink()->isConnected());
        frame_->ShowPage(PageState::PadSettings);
    }
    static Expected password() {
        return Expected{"Password Protection", "", wxID_OK, [](wxDialog* d) {
                            auto* prompt = static_cast<PasswordPromptDialog*>(d);
                            prompt->passwordField()->SetValue("kumquats");
                            ASSERT_TRUE(prompt->AcceptEntered());
                        }};
    }
    // The configuration dialog, changed by `change` and confirmed with OK, ending with `result`.
    static Expected dialog(std::function<void(PadConfigDialog&)> change, int result = wxID_OK) {
        return Expected{"ZUZ Configuration", "", result, [change, result](wxDialog* d) {
                            auto* config = static_cast<PadConfigDialog*>(d);
                            change(*config);
                            EXPECT_EQ(result, config->Confirm());
                        }};
    }

    ManualClock clock;
    std::optional<sim::ZuzEmulator> zuz;
};

TEST_F(PadConfigPage, ShowsTheZuzAndWritesOnlyTheChangedLanguage) {
    attach();
    const auto before = zuz->configSector();
    ModalExpectations::instance().expect(dialog([](PadConfigDialog& d) {
        EXPECT_EQ("2.4.17", d.SoftwareVersion());
        EXPECT_EQ(3, d.Volume());
        EXPECT_TRUE(d.MetronomeEnabled());
        EXPECT_EQ((std::array<wxString, 3>{"100J", "150J", "200J"}), d.Energies());
        ASSERT_EQ(6u, d.languages()->GetCount()); // the six languages of the first voice chip
        EXPECT_EQ("English (UK)", d.languages()->GetStringSelection());
        d.languages()->SetSelection(1);
    }));
    ModalExpectations::instance().expect(password());
    click(ID_PAD_CONFIG);
    ModalExpectations::instance().verify();

    auto expected = before;
    expected[1] = 2;
    EXPECT_EQ(expected, zuz->configSector());
}

TEST_F(PadConfigPage, SameValuesAgainWriteNothingAndAskNothing) {
    attach();
    ModalExpectations::instance().expect(dialog([](PadConfigDialog& d) {
        d.SetVolume(1);
        d.SetVolume(3);
        d.languages()->SetSelection(0);
    }, wxID_CANCEL));
    click(ID_PAD_CONFIG);
    ModalExpectations::instance().verify();
    EXPECT_EQ(0, zuz->commandCount(zuz::kWriteConfigSectorCommand));
}

TEST_F(PadConfigPage, UnsetLanguageIsSetToTheFirstBeforeTheDialog) {
    for (uint8_t unset : {uint8_t{0xFF}, uint8_t{0}}) {
        attach();
        zuz->configSector()[0] = unset;
        zuz->configSector()[1] = unset;
        ModalExpectations::instance().expect(
            {"ZUZ Configuration", "", wxID_CANCEL, [](wxDialog* d) {
                 EXPECT_EQ("English (UK)", static_cast<PadConfigDialog*>(d)->languages()->GetStringSelection());
             }});
        click(ID_PAD_CONFIG);
        ModalExpectations::instance().verify();
        EXPECT_EQ(1, zuz->commandCount(zuz::kSetLegacyConfigCommand)) << int(unset);
        EXPECT_EQ(0, zuz->configSector()[0]);
        EXPECT_EQ(1, zuz->configSector()[1]);
    }
}

TEST_F(PadConfigPage, IllegalLanguageKeepsTheDialogClosed) {
    attach();
    zuz->configSector()[0] = 0x0A;
    zuz->configSector()[1] = 0x03;
    ModalExpectations::instance().expect(
        {"Warning", "The language detected is illegal.\nPlease contact your dealer for further information.", wxID_OK, {}});
    click(ID_PAD_CONFIG);
}

TEST_F(PadConfigPage, FailedWriteRaisesTheCommunicationsBox) {
    attach();
    zuz->corruptNextConfigWrite(20);
    ModalExpectations::instance().expect(dialog([](PadConfigDialog& d) { d.SetVolume(4); }));
    ModalExpectations::instance().expect(password());
    ModalExpectations::instance().expect(
        test::deviceNotFoundBox("The ZUZ was not found"));
    click(ID_PAD_CONFIG);
}

TEST_F(PadConfigPage, FirstVersionZuzHasNoMetronomeChoice) {
    attach(sim::ZuzFirmware::firstVersion());
    ModalExpectations::instance().expect({"ZUZ Configuration", "", wxID_CANCEL, [](wxDialog* d) {
                                              auto* config = static_cast<PadConfigDialog*>(d);
                                              EXPECT_EQ("1.0.9", config->SoftwareVersion());
                                              EXPECT_FALSE(config->MetronomeEnabled());
                                              EXPECT_FALSE(config->FindWindow(PadConfigDialog::ID_ENABLE)->IsEnabled());
                                          }});
    click(ID_PAD_CONFIG);
}

} // namespace
} // namespace velyra
