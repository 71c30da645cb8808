#pragma once

#include <wx/dc.h>
#include <wx/prntbase.h>

namespace velyra::test {

// An A4 sheet at 300 dpi, drawn into `dc` (a bitmap of any size, as a preview draws).
inline void useA4PrinterPage(wxPrintout& printout, wxDC& dc) {
    constexpr int kWidth = 2480, kHeight = 3508;
    printout.SetDC(&dc);
    printout.SetPageSizePixels(kWidth, kHeight);
    printout.SetPageSizeMM(210, 297);
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(300, 300);
    printout.SetPaperRectPixels(wxRect(0, 0, kWidth, kHeight));
}

} // namespace velyra::test
