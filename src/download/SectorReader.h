#pragma once

#include <cstdint>

namespace velyra {

// What a sector read gives. Sector numbers come from the medium's own tables,
// so a number beyond its end is a finding about the medium, not a fault here.
enum class SectorRead { Ok, Missing, BeyondEnd, Failed };

// A medium read in 512-byte sectors: a file of the HXU card, and (with the
// Data-Cell link behind it) the Data-Cell's card. The incident source reads
// every sector through this, so the list rules do not care where they lie.
class SectorReader {
public:
    static constexpr int kSectorSize = 512;

    virtual ~SectorReader() = default;
    // Fills `buffer` (kSectorSize bytes) only when the result is Ok.
    virtual SectorRead readSector(std::int64_t sector, uint8_t* buffer) = 0;
};

} // namespace velyra
