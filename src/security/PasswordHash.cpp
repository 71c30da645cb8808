#include "security/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace velyra {
namespace {

// Three passes over 64 MiB: 137 ms of CPU per guess on the build machine
// (bench_password_hash), more than the 100 ms the password must cost.
constexpr unsigned long long kOperations = 3;
constexpr std::size_t kMemoryBytes = std::size_t{64} << 20;
const char kPrefix[] = crypto_pwhash_argon2id_STRPREFIX;

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not start");
}

} // namespace

unsigned long long PasswordHashOperations() { return kOperations; }
std::size_t PasswordHashMemoryBytes() { return kMemoryBytes; }

std::string HashPassword(const std::string& utf8) {
    ensureSodium();
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(text, utf8.data(), utf8.size(), kOperations, kMemoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return text;
}

bool VerifyHashedPassword(const std::string& stored, const std::string& utf8) {
    if (!IsSlowPasswordHash(stored)) return false;
    ensureSodium();
    return crypto_pwhash_str_verify(stored.c_str(), utf8.data(), utf8.size()) == 0;
}

bool IsSlowPasswordHash(const std::string& stored) { return stored.rfind(kPrefix, 0) == 0; }

bool SameBytesInConstantTime(const std::string& a, const std::string& b) {
    ensureSodium();
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace velyra
