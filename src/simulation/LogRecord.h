#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velyra::sim {

// One event-log record before the catalogue gives it a code: events and
// sub-codes are named by mnemonic, so another device numbering needs only
// another catalogue.
struct LogRecord {
    double seconds;
    std::string mnemonic;
    int32_t parameter = 0;
    // Mnemonic of a sub-code in the event's table; when set it gives the parameter.
    std::string subCode;
};

using LogRecords = std::vector<LogRecord>;

} // namespace velyra::sim
