#include "security/Sha256.h"

#include <openssl/evp.h>

#include <wx/ffile.h>

#include <memory>

namespace velyra {

std::string Sha256Digest(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr)) return std::string();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string HexText(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

std::string Sha256HexOfFile(const wxString& path) {
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr)) return {};
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = in.Read(buffer, sizeof buffer)) > 0)
        if (!EVP_DigestUpdate(context.get(), buffer, n)) return {};
    if (in.Error()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(context.get(), digest, &length)) return {};
    return HexText(std::string(reinterpret_cast<const char*>(digest), length));
}

} // namespace velyra
