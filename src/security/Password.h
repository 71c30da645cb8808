#pragma once

#include <wx/string.h>

class wxConfigBase;

namespace velyra {

// The program-wide password guarding destructive and configuration-changing
// actions. The store keeps its slow hash (security/PasswordHash.h) under
// "seq_pwd"; a store an earlier version wrote (an 8-character salt "seq_sd"
// and the MD5 of salt followed by password) is still read, and upgraded to
// the slow hash the next time its password is entered right. With nothing
// stored, the build's default password applies.

enum class PasswordCheck {
    Wrong,
    Right,
    // Right, and it is the build's default password, which everyone who has
    // the program's build settings knows.
    RightBuiltIn,
};

PasswordCheck VerifyPassword(wxConfigBase* config, const wxString& entered);
// VerifyPassword is not Wrong.
bool CheckPassword(wxConfigBase* config, const wxString& entered);
// Stores the slow hash of a new password; false, with the old password
// kept, when the store could not be written.
bool SetPassword(wxConfigBase* config, const wxString& newPassword);

// True when the text is the build's default password.
bool IsBuiltInPassword(const wxString& entered);

// The salt of the password that applies until a user sets one.
wxString DefaultSalt();

} // namespace velyra
