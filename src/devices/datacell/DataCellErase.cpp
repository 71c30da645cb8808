#include "devices/datacell/DataCellErase.h"

#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace velyra {
namespace {

constexpr unsigned kFirstErasedBlock = 11;
constexpr unsigned kLastBlock = 62719;

} // namespace

bool eraseDataCellEvents(DataCellLink& link) {
    link.eraseBlocks(kFirstErasedBlock, kLastBlock);
    DataCellSettings(link).markSpent();
    link.writeUsageCounter(DataCellLink::kCapacity);
    uint8_t verify[512];
    const bool read = link.readBlock(kLastBlock, verify);
    return read && std::all_of(std::begin(verify), std::end(verify), [](uint8_t b) { return b == 0; });
}

} // namespace velyra
