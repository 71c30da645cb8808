#pragma once

#include "events/EventCatalogue.h"

namespace velyra::test {

// The catalogue the program ships, loaded once for the whole test run.
inline const EventCatalogue& shippedCatalogue() {
    static const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return catalogue;
}

// The shipped code of a mnemonic, -1 when it has none.
inline int codeOf(const char* mnemonic) {
    const EventCodeEntry* e = shippedCatalogue().findMnemonic(mnemonic);
    return e ? e->code() : -1;
}

} // namespace velyra::test
