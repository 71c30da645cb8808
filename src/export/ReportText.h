#pragma once

#include <string>

namespace velyra {

class ReportCanvas;

// A name as a page shows it: control characters and the invisible marks that
// reorder text (the bidirectional embeddings, overrides, isolates and marks)
// become visible as "<U+202E>", so "abc<U+202E>exe.doc" cannot pass for
// "abccod.exe"; bytes that are not UTF-8 become U+FFFD.
std::string visibleControls(const std::string& utf8);

// The text whole when it fits in `width` mm at that size, else its longest
// beginning that fits with "…" after it.
std::string fittedText(ReportCanvas& canvas, const std::string& utf8, double width, double points, bool bold);

} // namespace velyra
