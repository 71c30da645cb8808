#include "cli/ExportCommand.h"

#include "events/EventCatalogue.h"
#include "export/ExportRecord.h"
#include "export/RecordExports.h"
#include "storage/NewFile.h"
#include "storage/RecordsIndex.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <iostream>

namespace velyra::cli {

const char kRecordExportHelp[] =
    "  export-edf KEY... --out DIR [--with-patient]\n"
    "                        EDF+ file <KEY>.edf: ECG in mV, impedance when recorded, the events as\n"
    "                        annotations; patient field \"X X X X\" unless --with-patient\n"
    "  export-wfdb KEY... --out DIR [--with-patient]\n"
    "                        WFDB record <KEY>.hea, <KEY>.dat (format 16) and <KEY>.atr (events as\n"
    "                        comment annotations with their text); patient details only with --with-patient\n"
    "  export-csv KEY... --out DIR\n"
    "                        the event list as <KEY>_events.csv (time,seconds,label,parameter)\n"
    "  export-json KEY... --out DIR [--with-patient]\n"
    "                        a summary <KEY>.json: event-log times, shocks, analyses, CPR (null until analysed)\n"
    "  report KEY... --out DIR [--paper a4|letter]\n"
    "                        the case report <KEY>_report.pdf: summary with the patient details as\n"
    "                        stored, event list, CPR section, 10-s ECG strips (25 mm/s, 10 mm/mV) around\n"
    "                        every analysis and shock; paper from the locale (LC_ALL, LC_PAPER, LANG)\n"
    "                        Each prints \"written\" and the path of every file; DIR is created when missing.\n"
    "                        A file that cannot be written is left out whole (exit 3).\n";

namespace {

std::string text(const wxString& s) { return std::string(s.utf8_str()); }

} // namespace

bool isRecordExportVerb(const std::string& verb) {
    return verb == "export-edf" || verb == "export-wfdb" || verb == "export-csv" || verb == "export-json" ||
           verb == "report";
}

int runRecordExport(const std::string& verb, Args& args) {
    std::string out;
    const bool hasOut = takeOption(args, "--out", out);
    const bool withPatient = takeFlag(args, "--with-patient");
    std::string paper;
    const bool hasPaper = takeOption(args, "--paper", paper);
    const auto catalogue = takeCatalogue(args);
    if (!catalogue) return kUnreadable;
    refuseUnknownOptions(args);
    if (!hasOut || out.empty()) return fail(kUsage, "records " + verb + " needs --out DIR");
    if (args.empty()) return fail(kUsage, "records " + verb + " takes KEY...");
    if (withPatient && (verb == "export-csv" || verb == "report"))
        return fail(kUsage, verb + " takes no --with-patient");
    if (hasPaper && verb != "report") return fail(kUsage, "--paper goes with records report");
    if (hasPaper && paper != "a4" && paper != "letter") return fail(kUsage, "--paper wants a4 or letter");
    ExportOptions options;
    options.paper = hasPaper ? (paper == "a4" ? a4Paper() : letterPaper()) : paperForLocale(paperLocaleFromEnvironment());
    options.withPatient = withPatient;
    options.format = verb == "export-edf"    ? ExportFormat::Edf
                     : verb == "export-wfdb" ? ExportFormat::Wfdb
                     : verb == "export-csv"  ? ExportFormat::Csv
                     : verb == "report"      ? ExportFormat::Report
                                             : ExportFormat::Json;

    RecordsIndex index;
    std::vector<wxString> keys;
    int status = indexedKeys(index, args, keys);
    if (status != kOk) return status; // nothing written when a key is wrong

    const wxString folder = wxString::FromUTF8(shellPath(out).c_str());
    options.folder = folder;
    if (!wxDirExists(folder) && !MakePrivateFolder(folder, true))
        return fail(kUnreadable, "cannot create the folder " + out);

    for (const wxString& key : keys) {
        ExportRecord record;
        wxString error;
        if (loadExportRecord(index, *catalogue, key, record, error) != LoadResult::Loaded) {
            status = fail(kUnreadable, text(error));
            continue;
        }
        std::vector<wxString> written;
        if (!exportRecord(record, options, written, error)) {
            status = fail(kUnreadable, text(error));
            continue;
        }
        for (const wxString& path : written) std::cout << "written\t" << text(path) << '\n';
    }
    return status;
}

} // namespace velyra::cli
