/*
 * Hashes a file with nettle's SHA-256 in 64 KiB reads and writes the 32-byte digest as lower-case
 * hex. A file that cannot be opened, or a read error, gives an empty string instead of a digest of
 * partial data.
 */
#include "export/FileDigest.h"

#include <nettle/sha2.h>

#include <wx/ffile.h>

#include <cstdio>

namespace velyra {

std::string sha256OfFile(const wxString& path) {
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return {};
    sha256_ctx ctx;
    sha256_init(&ctx);
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = in.Read(buffer, sizeof buffer)) > 0) sha256_update(&ctx, n, buffer);
    if (in.Error()) return {};
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    std::string hex;
    char pair[3];
    for (unsigned char b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    return hex;
}

} // namespace velyra
