/*
 * Computes SHA-256 with OpenSSL's one-shot EVP_Digest, returning the raw digest or an empty string
 * when hashing fails. Also turns bytes into lower-case hex, two digits per byte.
 */
#include "central/Sha256.h"

#include <openssl/evp.h>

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
        // The high nibble comes first; for example, byte 0x3f gives '3' then 'f'.
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

} // namespace velyra
