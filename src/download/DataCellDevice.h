#pragma once

#include <cstdint>

namespace velyra {

// What the Data-Cell half of the card source needs from the Data-Cell link.
// Declared here so that the core does not depend on the device library:
// DataCellLink implements it, and tests can stand in for it.
class DataCellDevice {
public:
    static constexpr int kBlockSize = 512;
    virtual ~DataCellDevice() = default;
    // One 512-byte card block; the link retries by itself and reports its
    // own failures.
    virtual bool readBlock(unsigned block, uint8_t* buffer) = 0;
};

} // namespace velyra
