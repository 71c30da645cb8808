#include "security/Password.h"

#include "security/PasswordDefaults.h"
#include "security/PasswordHash.h"
#include "wxUtility/md5.h"

#include <wx/confbase.h>

namespace velyra {
namespace {

const char kSaltKey[] = "seq_sd";
const char kDigestKey[] = "seq_pwd";

std::string bytesOf(const wxString& text) { return std::string(text.utf8_str()); }

std::string md5Of(const wxString& salt, const wxString& password) { return Md5HexDigest(bytesOf(salt + password)); }

// The hash text holds "$": read it as written, never as environment variables.
bool readVerbatim(wxConfigBase& config, const char* key, wxString* value) {
    const bool expanding = config.IsExpandingEnvVars();
    config.SetExpandEnvVars(false);
    const bool found = config.Read(key, value);
    config.SetExpandEnvVars(expanding);
    return found;
}

// Writes the slow hash in place of whatever pair was stored; never leaves
// the pair half-changed, which would lock everyone out.
bool storeHash(wxConfigBase& config, const std::string& hash) {
    if (hash.empty()) return false;
    wxString oldSalt, oldDigest;
    const bool hadSalt = readVerbatim(config, kSaltKey, &oldSalt);
    const bool hadDigest = readVerbatim(config, kDigestKey, &oldDigest);
    const bool written = config.Write(kDigestKey, wxString::FromUTF8(hash.c_str())) &&
                         (!hadSalt || config.DeleteEntry(kSaltKey)) && config.Flush();
    if (written) return true;

    if (hadSalt) config.Write(kSaltKey, oldSalt);
    if (hadDigest) config.Write(kDigestKey, oldDigest); else config.DeleteEntry(kDigestKey);
    config.Flush();
    return false;
}

bool isBuiltInPassword(const wxString& entered) {
    return SameBytesInConstantTime(md5Of(DefaultSalt(), entered),
                                   md5Of(DefaultSalt(), wxString::FromUTF8(kDefaultPassword)));
}

bool matchesStored(wxConfigBase* config, const wxString& entered) {
    wxString stored;
    if (!config || !readVerbatim(*config, kDigestKey, &stored)) return isBuiltInPassword(entered);
    const std::string storedText = bytesOf(stored);
    if (IsSlowPasswordHash(storedText)) return VerifyHashedPassword(storedText, bytesOf(entered));

    // An earlier version's salt and MD5 digest.
    wxString salt = DefaultSalt();
    readVerbatim(*config, kSaltKey, &salt);
    if (!SameBytesInConstantTime(md5Of(salt, entered), storedText)) return false;
    storeHash(*config, HashPassword(bytesOf(entered))); // kept as it was when this fails: still right
    return true;
}

} // namespace

bool IsBuiltInPassword(const wxString& entered) { return isBuiltInPassword(entered); }

wxString DefaultSalt() { return wxString::FromUTF8(kDefaultPasswordSalt); }

PasswordCheck VerifyPassword(wxConfigBase* config, const wxString& entered) {
    if (!matchesStored(config, entered)) return PasswordCheck::Wrong;
    return isBuiltInPassword(entered) ? PasswordCheck::RightBuiltIn : PasswordCheck::Right;
}

bool CheckPassword(wxConfigBase* config, const wxString& entered) {
    return VerifyPassword(config, entered) != PasswordCheck::Wrong;
}

bool SetPassword(wxConfigBase* config, const wxString& newPassword) {
    return config && storeHash(*config, HashPassword(bytesOf(newPassword)));
}

} // namespace velyra
