#include "export/CprFigures.h"

namespace velyra {

std::optional<CprFigures> cprFiguresFor(const ExportRecord&) { return std::nullopt; }

} // namespace velyra
