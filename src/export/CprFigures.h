#pragma once

#include <optional>

namespace velyra {

struct ExportRecord;

// The CPR measures of a record for the JSON summary and the case report.
struct CprFigures {
    double compressionRate = 0; // per minute
    double compressionFraction = 0; // 0..1
    int compressions = 0;
};

// Empty while the record has not been analysed. This is the one place where
// the resuscitation analysis hands its measures to the exports.
std::optional<CprFigures> cprFiguresFor(const ExportRecord& record);

} // namespace velyra
