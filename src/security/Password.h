#pragma once

#include <wx/string.h>

class wxConfigBase;

namespace velyra {

// The program-wide password guarding destructive and configuration-changing
// actions. Only a salt and the MD5 of salt followed by password are stored.
bool CheckPassword(wxConfigBase* config, const wxString& entered);
// Stores a new salt and digest; false, with the old pair kept, when the
// store could not be written.
bool SetPassword(wxConfigBase* config, const wxString& newPassword);

// The salt of the password that applies until a user sets one.
wxString DefaultSalt();

} // namespace velyra
