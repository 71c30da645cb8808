#pragma once

#include <cstddef>
#include <string>

typedef void* BCRYPT_ALG_HANDLE;
typedef void* BCRYPT_HASH_HANDLE;

namespace velyra {

// SHA-256 over bytes given in pieces, on Windows' CNG (bcrypt.dll), through
// the provider and hash objects that every Windows since Vista and Wine have.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(const void* data, std::size_t size);
    // The 32 raw bytes; empty when CNG failed at any step.
    std::string finish();

private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    bool failed_ = false;
};

} // namespace velyra
