#include "security/Password.h"

#include "security/PasswordDefaults.h"
#include "wxUtility/md5.h"

#include <wx/confbase.h>

#include <random>

namespace velyra {
namespace {

const char kSaltKey[] = "seq_sd";
const char kDigestKey[] = "seq_pwd";
constexpr int kSaltLength = 8;

std::string bytesOf(const wxString& text) { return std::string(text.utf8_str()); }

std::string digestOf(const wxString& salt, const wxString& password) { return Md5HexDigest(bytesOf(salt + password)); }

} // namespace

wxString DefaultSalt() { return wxString::FromUTF8(kDefaultPasswordSalt); }

bool CheckPassword(wxConfigBase* config, const wxString& entered) {
    wxString salt = DefaultSalt();
    wxString stored;
    if (config) config->Read(kSaltKey, &salt);
    if (!config || !config->Read(kDigestKey, &stored))
        stored = wxString::FromUTF8(digestOf(DefaultSalt(), wxString::FromUTF8(kDefaultPassword)).c_str());
    return wxString::FromUTF8(digestOf(salt, entered).c_str()) == stored;
}

bool SetPassword(wxConfigBase* config, const wxString& newPassword) {
    if (!config) return false;
    std::random_device device;
    std::mt19937 generator(device());
    wxString salt;
    for (int i = 0; i < kSaltLength; ++i) salt << static_cast<char>(60 + generator() % 62); // "<" to "y"
    const wxString digest = wxString::FromUTF8(digestOf(salt, newPassword).c_str());

    // The pair must never be left half-changed: that would lock everyone out.
    wxString oldSalt, oldDigest;
    const bool hadSalt = config->Read(kSaltKey, &oldSalt);
    const bool hadDigest = config->Read(kDigestKey, &oldDigest);
    const bool written = config->Write(kSaltKey, salt) && config->Write(kDigestKey, digest) && config->Flush();
    if (written) return true;

    if (hadSalt) config->Write(kSaltKey, oldSalt); else config->DeleteEntry(kSaltKey);
    if (hadDigest) config->Write(kDigestKey, oldDigest); else config->DeleteEntry(kDigestKey);
    config->Flush();
    return false;
}

} // namespace velyra
