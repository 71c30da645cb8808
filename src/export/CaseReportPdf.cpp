/*
 * Writes a record's case report to a PDF file. It loads the cairo and Pango calls and lays out the
 * report. It then creates a PDF surface on a staged temporary path and draws each page at its own
 * size and orientation. Only when neither the context nor the finished surface reports an error
 * does it commit the staged file to the requested path; every failure returns false with the
 * reason in error.
 */
#include "export/CaseReportPdf.h"

#include "events/Incident.h"
#include "export/CairoOnDemand.h"
#include "export/CairoReportCanvas.h"
#include "export/CaseReport.h"
#include "export/ExportRecord.h"
#include "export/StagedOutputs.h"

namespace velyra {
namespace {

// About 2.835 points per millimetre: a 210 mm page edge is 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace

bool writeCaseReportPdf(const ExportRecord& record, PaperSize paper, const wxString& path, wxString& error) {
    const CairoCalls* const calls = cairoCalls();
    // Without the libraries the function fails before laying out the report or staging a file.
    if (!calls) {
        error = "cannot write " + path + ": the cairo and Pango libraries could not be loaded";
        return false;
    }
    const CairoCalls& c = *calls;
    const CaseReport report(record, paper);
    StagedOutputs outputs;
    const wxString temp = outputs.stage(path);
    // This first size is replaced for every page by the set_size call below.
    cairo_surface_t* surface = c.cairo_pdf_surface_create(temp.fn_str(), paper.width * kPointsPerMm,
                                                        paper.height * kPointsPerMm);
    if (c.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        c.cairo_surface_destroy(surface);
        // A problem recorded by the staging takes precedence over the general message.
        error = outputs.problem().empty() ? "cannot create " + path : outputs.problem();
        return false;
    }
    const std::string title = "Case Report " + std::string(record.entry.recordName.utf8_str()) + " " +
                              std::string(record.incident->name().utf8_str());
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Velyra " VELYRA_VERSION);

    cairo_t* cr = c.cairo_create(surface);
    for (int page = 1; page <= report.pageCount(); ++page) {
        // The size must be set before anything is drawn on the page. Strip pages swap width and
        // height, which makes them landscape.
        c.cairo_pdf_surface_set_size(surface, report.pageWidth(page) * kPointsPerMm, report.pageHeight(page) * kPointsPerMm);
        // The scale is undone by the restore after each page, so it never compounds, and every
        // page draws in millimetres.
        c.cairo_save(cr);
        c.cairo_scale(cr, kPointsPerMm, kPointsPerMm);
        CairoReportCanvas canvas(c, cr);
        report.drawPage(canvas, page);
        c.cairo_restore(cr);
        c.cairo_show_page(cr);
    }
    // A context error stays set once it happens, so one check after all pages catches a failure on
    // any of them.
    const cairo_status_t drawn = c.cairo_status(cr);
    c.cairo_destroy(cr);
    // Finishing writes out the rest of the PDF; write errors appear only in the status read after
    // it.
    c.cairo_surface_finish(surface);
    const cairo_status_t finished = c.cairo_surface_status(surface);
    c.cairo_surface_destroy(surface);
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    if (!outputs.commit()) {
        error = outputs.problem().empty() ? "cannot rename the finished file to " + path : outputs.problem();
        return false;
    }
    return true;
}

} // namespace velyra
