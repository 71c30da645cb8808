#include "export/CprFigures.h"

#include "analysis/CaseAnalysis.h"
#include "export/ExportRecord.h"
#include "events/Incident.h"

namespace velyra {

// Without an impedance signal no compression can be measured, so such a
// record stays "not analysed" rather than showing zeros.
std::optional<CprFigures> cprFiguresFor(const ExportRecord& record) {
    if (!record.incident || !record.incident->hasIcg())
        return std::nullopt;
    const analysis::CaseAnalysis review = analysis::analyseIncident(*record.incident);
    if (!review.impedance || review.summary.count == 0)
        return std::nullopt;
    CprFigures figures;
    figures.compressions = review.summary.count;
    figures.compressionRate = review.summary.medianRate.value_or(0);
    figures.compressionFraction = review.summary.ccf.value_or(0);
    return figures;
}

} // namespace velyra
