/*
 * Reads, checks and stores the shared repository's connection string under one settings key. Write
 * runs Validate first and stores nothing unless it passes, trimming surrounding whitespace before
 * storing.
 */
#include "central/SharedServerSetting.h"

#include "central/PgConnection.h"

#include <wx/config.h>

namespace velyra::central {

namespace {
const char kKey[] = "/SharedRepository/Server";
}

wxString SharedServerSetting::Read(wxConfigBase* config) {
    return config ? config->Read(kKey, wxString()) : wxString();
}

SharedServerSetting::Check SharedServerSetting::Validate(const wxString& conninfo) {
    const std::string text(conninfo.Strip(wxString::both).utf8_str());
    // A string that is empty after trimming counts as Ok, so clearing the setting always passes
    // validation.
    if (text.empty()) return Check::Ok;
    if (!PgConnection::isWellFormed(text)) return Check::Malformed;
    if (PgConnection::carriesPassword(text)) return Check::CarriesPassword;
    return Check::Ok;
}

SharedServerSetting::Check SharedServerSetting::Write(wxConfigBase* config, const wxString& conninfo) {
    const Check check = Validate(conninfo);
    // With a null config, the validation result is still returned (Ok included), but nothing is
    // stored.
    if (check != Check::Ok || !config) return check;
    config->Write(kKey, conninfo.Strip(wxString::both));
    config->Flush();
    return Check::Ok;
}

} // namespace velyra::central
