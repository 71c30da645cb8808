#pragma once

#include <string>

namespace velyra {

// The slow, memory-hard hash the program's password is stored as: libsodium's
// Argon2id in its self-describing text form ("$argon2id$v=19$m=...").
// Tuned to cost an attacker at least 100 ms of a core per guess.

// The stored text for the UTF-8 password; empty when the hash could not be
// made (too little memory).
std::string HashPassword(const std::string& utf8);
// True when `stored` is a hash this unit made and the password matches it.
// The comparison takes the same time wherever the texts differ.
bool VerifyHashedPassword(const std::string& stored, const std::string& utf8);
// True for the stored form of HashPassword (of any cost), false for the
// older MD5 digest.
bool IsSlowPasswordHash(const std::string& stored);
// Two byte strings compared in time that does not depend on where they differ.
bool SameBytesInConstantTime(const std::string& a, const std::string& b);

// The cost settings, shown by the benchmark.
unsigned long long PasswordHashOperations();
std::size_t PasswordHashMemoryBytes();

} // namespace velyra
