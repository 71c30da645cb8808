#include "management/HxuConfigView.h"

#include "resources/Pictures.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(HxuConfigView, wxDialog)
    EVT_BUTTON(HxuConfigView::ID_CLOSE, HxuConfigView::OnClose)
wxEND_EVENT_TABLE()

HxuConfigView::HxuConfigView(wxWindow* parent, const HxuConfiguration& values)
    : wxDialog(parent, wxID_ANY, _("HXU Configuration")) {
    SetIcons(Pictures::windowIcons());
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* battery = new wxStaticBoxSizer(wxVERTICAL, this, _("Battery Power"));
    auto* gauge = new wxGauge(battery->GetStaticBox(), wxID_ANY, 100, wxDefaultPosition, wxSize(230, 15),
                              wxGA_HORIZONTAL | wxGA_SMOOTH);
    gauge->SetValue(values.gaugeValue);
    gauge->Enable(values.gaugeEnabled);
    battery->Add(gauge, 0, wxALL, 5);
    if (!values.batteryNote.empty())
        battery->Add(new wxStaticText(battery->GetStaticBox(), wxID_ANY, values.batteryNote), 0, wxALL, 5);
    main->Add(battery, 0, wxEXPAND | wxALL, 5);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, this, _("Settings"));
    auto* grid = new wxFlexGridSizer(2, 4, 10);
    const std::pair<wxString, wxString> rows[] = {
        {_("Speaker Volume:"), values.volume},      {_("Language Setting:"), values.language},
        {_("Metronome Setting:"), values.metronome}, {_("CPR Rate:    "), values.cprRate},
        {_("CPR Duration:"), values.cprDuration},   {_("Expiry Date:"), values.expiryDate},
        {_("Software Version:"), values.softwareVersion}, {_("Serial Number:"), values.serialNumber},
    };
    for (const auto& [label, value] : rows) {
        grid->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, label));
        grid->Add(new wxStaticText(settings->GetStaticBox(), wxID_ANY, value));
    }
    settings->Add(grid, 0, wxALL, 5);
    main->Add(settings, 0, wxEXPAND | wxALL, 5);
    main->Add(new wxButton(this, ID_CLOSE, _("Close")), 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(main);
    SetEscapeId(ID_CLOSE); // Esc as the Close button
    Centre();
}

} // namespace velyra
