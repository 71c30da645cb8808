#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace velyra::hxu {

// The HXU memory card as a card reader shows it: three files in its root,
// each a contiguous run of the card's 512-byte sectors.
//
// "data.dat"   ECG sectors (byte 2k ECG sample k, 2k + 1 ICG sample k), then
//              the incident table in its last sectors, read downward from the
//              last one: "FAT", 5 spare bytes, 50 entries of 10 bytes (event
//              sector 4, ECG sector 4, start flags 2; card sector numbers,
//              big-endian, event sector 0 ends the table), 4 spare bytes.
// "events.dat" event sectors.
// "config.dat" three 512-byte blocks A, B, C: fill marks in A, settings in B,
//              the serial and the manufacture date in C.
constexpr int kSectorSize = 512;
constexpr long kFirstEventCardSector = 1988;   // events.dat sector 0
constexpr long kFirstDataCardSector = 13664;   // data.dat sector 0
constexpr long kLastDataCardSector = 130399;   // data.dat's last sector on a full card
constexpr long kFullDataSectors = kLastDataCardSector - kFirstDataCardSector + 1;
constexpr long kFullEventSectors = kFirstDataCardSector - kFirstEventCardSector;

constexpr int kSamplesPerDataSector = kSectorSize / 2;

constexpr int kTableEntriesPerSector = 50;
constexpr int kTableFirstEntry = 8;
constexpr int kTableEntrySize = 10;

constexpr std::size_t kConfigSize = 1536;      // the part of config.dat that is read
constexpr std::size_t kConfigBlockSize = 512;
constexpr std::size_t kConfigEcgFillMark = 100;    // newest ECG card sector in use
constexpr std::size_t kConfigEventFillMark = 104;  // newest event card sector in use
constexpr std::size_t kConfigSerial = 1035;        // the device serial, 8 characters
constexpr std::size_t kSerialLength = 8;

extern const char kDataFile[];    // "data.dat"
extern const char kEventsFile[];  // "events.dat"
extern const char kConfigFile[];  // "config.dat"

// The path of one of the card's files in the card's root folder.
wxString cardPath(const wxString& folder, const char* file);

// Bytes read from the card become file names (the incident's name is the
// repository key), so everything but ASCII letters and digits becomes '_',
// one for one: the length stays and the name stays a WFDB record name.
wxString safeSerialText(const uint8_t* bytes, std::size_t count);

// The HXU serial of block C (bytes `size` from config.dat offset 1024): two
// decimal digits, "P" and the 8 bytes that follow (fewer at the block's end),
// at the first "P" from offset 2 on that has two digits before it; made safe
// as above. Empty when there is no such place.
wxString scanHxuSerial(const uint8_t* blockC, std::size_t size);

} // namespace velyra::hxu
