#pragma once

#include <cstddef>
#include <cstdint>

namespace velyra {

// What a record and the index files can hold at most. Outside input (an
// archive, a damaged repository) is checked against these before anything
// is allocated or written, whatever sizes it claims.
namespace limits {

constexpr std::int64_t kRecordSeconds = 24 * 3600; // a day of recording
// A day of ECG at 170.66 samples/s, rounded up.
constexpr std::int64_t kEcgSamples = (kRecordSeconds * 17066 + 99) / 100;
constexpr int kSignals = 2; // ECG and impedance
// A day of voice at 4096 samples/s, one byte each.
constexpr std::int64_t kVoiceSamples = kRecordSeconds * 4096;
constexpr std::int64_t kAuHeaderBytes = 1024; // header and annotation of a Sun audio file
constexpr std::int64_t kHeaderBytes = 64 * 1024;
// Event records of 10 bytes; an old event file holds them in 512-byte sectors of 50.
constexpr std::int64_t kEventBytes = 4 * 1024 * 1024;
constexpr std::int64_t kOldEventBytes = kEventBytes / 500 * 512;

// Index and archive entry lines: eight quoted fields separated by tabs.
constexpr std::size_t kIndexFieldBytes = 1024;
constexpr std::size_t kIndexLineBytes = 8 * (kIndexFieldBytes + 3);
constexpr std::int64_t kDetailsBytes = 16 * 1024 * 1024;
// Record keys are device names of letters, digits and underscores.
constexpr std::size_t kKeyLength = 64;

// What a field may hold when it is entered: typed in the window or on the
// command line, imported from an archive or pulled from the shared
// repository. Counted in characters; at four UTF-8 bytes each the longest
// fills at most half an index field, so every entry taken is read
// back whole.
constexpr std::size_t kPatientFieldChars = 128; // surname, forename, date of birth, patient ID
constexpr std::size_t kEventDateChars = 100;    // the event date and time text
constexpr std::size_t kSourceIdChars = 128;     // the source identity
constexpr std::size_t kTypeNameChars = 60;      // a record type; its record names add four digits
constexpr std::size_t kUtf8BytesPerChar = 4;
static_assert(kPatientFieldChars * kUtf8BytesPerChar <= kIndexFieldBytes / 2);
static_assert(kSourceIdChars * kUtf8BytesPerChar <= kIndexFieldBytes / 2);
static_assert(kEventDateChars * kUtf8BytesPerChar <= kIndexFieldBytes / 2);
static_assert((kTypeNameChars + 4) * kUtf8BytesPerChar <= kIndexFieldBytes / 2);
static_assert(kKeyLength * kUtf8BytesPerChar <= kIndexFieldBytes / 2);
// Bytes of the refused lines of "cache.db" kept to be written back as they
// were; a file with more is not rewritten at all.
constexpr std::size_t kKeptIndexLineBytes = 16 * 1024 * 1024;
// Records one import may take, and record types it may create.
constexpr int kImportRecords = 10000;
constexpr int kImportNewTypes = 20;

} // namespace limits
} // namespace velyra
