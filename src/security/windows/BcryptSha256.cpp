// SHA-256 from Windows' own cryptography (CNG): the Windows build has no
// libcrypto from Debian.
#include "security/Sha256.h"
#include "security/windows/Sha256Stream.h"

#include <wx/ffile.h>

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace velyra {

Sha256Stream::Sha256Stream() {
    if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
        BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0) != 0)
        failed_ = true;
}

Sha256Stream::~Sha256Stream() {
    if (hash_) BCryptDestroyHash(hash_);
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void Sha256Stream::update(const void* data, std::size_t size) {
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    while (!failed_ && size > 0) {
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, ULONG_MAX / 2));
        if (BCryptHashData(hash_, bytes, piece, 0) != 0) failed_ = true;
        bytes += piece;
        size -= piece;
    }
}

std::string Sha256Stream::finish() {
    unsigned char digest[32];
    if (failed_ || BCryptFinishHash(hash_, digest, sizeof digest, 0) != 0) return std::string();
    failed_ = true; // a finished hash takes no more data
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Sha256Digest(const void* data, std::size_t size) {
    Sha256Stream stream;
    stream.update(data, size);
    return stream.finish();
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
    Sha256Stream stream;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = in.Read(buffer, sizeof buffer)) > 0) stream.update(buffer, n);
    if (in.Error()) return {};
    const std::string digest = stream.finish();
    return digest.empty() ? std::string() : HexText(digest);
}

} // namespace velyra
