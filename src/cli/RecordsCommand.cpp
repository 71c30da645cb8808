#include "cli/RecordsCommand.h"

#include "cli/ExportCommand.h"
#include "cli/IncidentVerbs.h"
#include "cli/TerminalText.h"
#include "cli/TrashVerbs.h"
#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "simulation/SyntheticIncident.h"
#include "storage/ArchiveUserInterface.h"
#include "storage/DateOfBirth.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordListQuery.h"
#include "storage/RecordTypeName.h"
#include "storage/RecordsIndex.h"
#include "storage/WfdbWrapper.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <utility>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli records VERB [ARGS] [OPTIONS]\n"
    "The saved records of the working folder (Repository, cache.index, cache.db).\n"
    "verbs:\n"
    "  list [--filter TEXT] [--sort COLUMN [--descending]] [--json]\n"
    "                        every index entry: key, record name, surname, forename, date of birth,\n"
    "                        patient ID, event date and time, source identity; --json: an array of\n"
    "                        objects with the keys key, recordName, surname, forename, dateOfBirth,\n"
    "                        patientId, eventDateTime, sourceId. In index order unless sorted;\n"
    "                        --filter: only the records holding every word of TEXT (any case or\n"
    "                        accents) in their record name, patient ID or name, event date (also as\n"
    "                        YYYY-MM-DD or DD/MM/YYYY), device kind and serial, source identity or key;\n"
    "                        --sort name|id|date|patient|device: record numbers, IDs and dates by\n"
    "                        value, patients by surname then forename; ties keep index order and\n"
    "                        records without a known date or device come last (as in the window)\n"
    "  show KEY [--json]     record name, ECG samples, signals (1 or 2), voice samples (0: none),\n"
    "                        then the event list (time, mnemonic, sub-mnemonic, label, style);\n"
    "                        --json: an object with the keys record, samples, signals, voice and\n"
    "                        events (time, mnemonic, subMnemonic, label, style)\n"
    "  analyse KEY [--json]  the resuscitation review of the record: compressions from the impedance\n"
    "                        (count, compression fraction, rates, pauses; none without impedance),\n"
    "                        analyses and shocks with their pauses, the rhythm per 4 s and the beats;\n"
    "                        --json: one JSON object\n"
    "  export ARCHIVE KEY... writes the records and their index entries to ARCHIVE (.vlr)\n"
    "  import ARCHIVE        enters an archive's records in the index; prints old->new names\n"
    "%t"
    "  save --synth [--device aed|zuz|hxu] [--serial SSSSSSSS] [--start \"YYYY-MM-DD HH:MM:SS\"]\n"
    "       [--voice] [--type TYPE] [--surname S] [--forename F] [--dob DD/MM/YYYY] [--patient-id ID]\n"
    "                        saves a synthetic rescue as the viewer's Save does (record type TYPE,\n"
    "                        default Subject; --voice: with the AED's voice recording);\n"
    "                        prints \"saved\", the record name and the key\n"
    "  types [--json]        the record types and the next record name of each (keys type, next)\n"
    "  add-type NAME         adds a record type as the New Record Type entry does (the last\n"
    "                        character a letter; no blanks, tabs or double quotes)\n"
    "%s"
    "show, analyse, save and the export verbs also take --catalogue FILE | --lang CODE (event texts).\n"
    "Messages the program shows in boxes go to standard error as \"caption: text\".\n";

std::string text(const wxString& s) { return std::string(s.utf8_str()); }
wxString fromUtf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

void showBox(const wxString& caption, const wxString& message) {
    std::cerr << terminalLines(text(caption) + ": " + text(message)) << '\n';
}

// Archive dialogs answered from the command line.
class ConsoleArchiveUi : public ArchiveUserInterface {
public:
    explicit ConsoleArchiveUi(wxString archive) : archive_(std::move(archive)) {}
    wxString chooseSaveFile(const wxString&, const wxString&, const wxString&) override { return archive_; }
    wxString chooseOpenFile(const wxString&, const wxString&) override { return archive_; }
    void showMessage(const wxString& message, const wxString& caption, Icon) override { showBox(caption, message); }
    ProgressReporter& progress() override { return progress_; }

private:
    wxString archive_;
    SilentProgress progress_;
};


// Samples of an 8-bit mono Sun audio file: what follows its header.
long voiceSamples(const wxString& path) {
    if (path.empty()) return 0;
    wxFFile in(path, "rb");
    uint8_t header[8];
    if (!in.IsOpened() || in.Read(header, sizeof header) != sizeof header) return 0;
    const wxFileOffset samples = in.Length() - static_cast<wxFileOffset>(readBe32(header + 4));
    return samples > 0 ? static_cast<long>(samples) : 0;
}

// The JSON keys of the index fields, in the order of the tab-separated line.
const char* const kEntryKeys[RecordEntry::kFieldCount] = {"key",       "recordName",    "surname",
                                                           "forename",  "dateOfBirth",   "patientId",
                                                           "eventDateTime", "sourceId"};

struct ListQuery {
    wxString filter;
    bool sorted = false;
    RecordOrder order;
};

// --filter TEXT, --sort COLUMN and --descending of records list.
ListQuery takeListQuery(Args& args) {
    ListQuery query;
    std::string value;
    if (takeOption(args, "--filter", value)) {
        requireUtf8Text(value, "--filter");
        query.filter = fromUtf8(value);
    }
    const bool descending = takeFlag(args, "--descending");
    if (takeOption(args, "--sort", value, "name, id, date, patient or device")) {
        if (!RecordColumnFromName(value, query.order.column))
            throw UsageError("unknown column '" + value + "' for --sort (name, id, date, patient or device)");
        query.sorted = true;
        query.order.ascending = !descending;
    } else if (descending) {
        throw UsageError("--descending goes with --sort");
    }
    return query;
}

int list(const RecordsIndex& index, bool json, const ListQuery& query) {
    if (json) std::cout << '[';
    bool first = true;
    const std::vector<RecordEntry>& records = index.GetRecords();
    const std::vector<int> rows =
        query.sorted ? SelectRecords(records, query.filter, query.order) : SelectRecords(records, query.filter);
    for (int row : rows) {
        const RecordEntry& entry = records[row];
        if (json) {
            std::cout << (first ? "\n {" : ",\n {");
            for (int i = 0; i < RecordEntry::kFieldCount; ++i)
                std::cout << (i ? "," : "") << jsonString(kEntryKeys[i]) << ':' << jsonString(text(entry.field(i)));
            std::cout << '}';
        } else {
            for (int i = 0; i < RecordEntry::kFieldCount; ++i)
                std::cout << (i ? "\t" : "") << terminalText(entry.field(i));
            std::cout << '\n';
        }
        first = false;
    }
    if (json) std::cout << (first ? "]\n" : "\n]\n");
    return kOk;
}

int types(const RecordsIndex& index, bool json) {
    std::vector<std::string> lines;
    for (const wxString& type : index.GetRecordTypes()) {
        const wxString next = index.GetNextRecordName(type);
        if (json) lines.push_back("{\"type\":" + jsonString(text(type)) + ",\"next\":" + jsonString(text(next)) + "}");
        else std::cout << terminalText(type) << '\t' << terminalText(next) << '\n';
    }
    if (!json) return kOk;
    std::cout << '[';
    for (std::size_t i = 0; i < lines.size(); ++i) std::cout << (i ? ",\n " : "\n ") << lines[i];
    std::cout << (lines.empty() ? "]\n" : "\n]\n");
    return kOk;
}

// As the patient-details dialog's New Record Type: the entry's rules, then
// refused when the type exists.
int addType(RecordsIndex& index, const Args& operands) {
    if (operands.size() != 1) return fail(kUsage, "records add-type takes NAME only");
    requireUtf8Text(operands[0], "NAME");
    const wxString name = fromUtf8(operands[0]);
    const RecordTypeNameProblem problem = checkRecordTypeName(name);
    if (problem != RecordTypeNameProblem::None) return fail(kUsage, text(recordTypeNameMessage(problem, name)));
    if (!index.AddRecordType(name)) return fail(kRefused, "Record type already exists");
    if (!index.Save()) return fail(kUnreadable, "cannot write the records index");
    std::cout << "added\t" << terminalText(name) << '\t' << terminalText(index.GetNextRecordName(name)) << '\n';
    return kOk;
}

int show(const RecordsIndex& index, const EventCatalogue& catalogue, const std::string& keyText, bool json) {
    const wxString key = fromUtf8(keyText);
    const int position = index.FindRecord(key);
    if (position < 0) return fail(kNotFound, "no record " + keyText + " in the index");
    Incident incident(catalogue, key);
    const int rc = incident.loadFromRepository();
    if (rc < 0) return fail(kUnreadable, "Didn't load from repository: " + keyText + " (" + std::to_string(rc) + ")");
    incident.buildEventList();
    if (json) {
        std::cout << "{\"record\":" << jsonString(text(index.GetRecords()[position].recordName))
                  << ",\"samples\":" << incident.ecg().size() << ",\"signals\":" << (incident.hasIcg() ? 2 : 1)
                  << ",\"voice\":" << voiceSamples(incident.voiceFilePath()) << ",\"events\":[";
        bool first = true;
        for (const EventItem& item : incident.events()) {
            std::cout << (first ? "\n " : ",\n ") << "{\"time\":"
                      << jsonString(text(EventTimeText(item.time(), kEcgSampleRate, true))) << ",\"mnemonic\":"
                      << jsonString(item.mnemonic()) << ",\"subMnemonic\":" << jsonString(item.subMnemonic())
                      << ",\"label\":" << jsonString(item.label()) << ",\"style\":" << item.style() << '}';
            first = false;
        }
        std::cout << (first ? "]}\n" : "\n]}\n");
        return kOk;
    }
    std::cout << "record\t" << terminalText(index.GetRecords()[position].recordName) << "\nsamples\t" << incident.ecg().size()
              << "\nsignals\t" << (incident.hasIcg() ? 2 : 1) << "\nvoice\t" << voiceSamples(incident.voiceFilePath())
              << '\n';
    for (const EventItem& item : incident.events())
        std::cout << EventTimeText(item.time(), kEcgSampleRate, true) << '\t' << terminalText(item.mnemonic())
                  << '\t' << terminalText(item.subMnemonic()) << '\t' << terminalText(item.label()) << '\t'
                  << item.style() << '\n';
    return kOk;
}

int analyse(const RecordsIndex& index, const EventCatalogue& catalogue, const std::string& keyText, bool json) {
    const wxString key = fromUtf8(keyText);
    if (index.FindRecord(key) < 0) return fail(kNotFound, "no record " + keyText + " in the index");
    Incident incident(catalogue, key);
    const int rc = incident.loadFromRepository();
    if (rc < 0) return fail(kFailure, "Didn't load from repository: " + keyText + " (" + std::to_string(rc) + ")");
    return reportAnalysis(incident, json);
}

int exportRecords(RecordsIndex& index, const Args& operands) {
    if (operands.size() < 2 || operands[0].empty()) return fail(kUsage, "records export takes ARCHIVE and KEY...");
    std::vector<wxString> keys;
    if (const int status = indexedKeys(index, Args(operands.begin() + 1, operands.end()), keys)) return status;
    ConsoleArchiveUi ui(fromUtf8(shellPath(operands[0])));
    const int rc = RecordArchiver(&index).ExportRecords(ui, keys);
    return rc == RecordArchiver::kDone ? kOk : kUnreadable; // the archiver has said why
}

int importArchive(RecordsIndex& index, const Args& operands) {
    if (operands.size() != 1) return fail(kUsage, "records import takes ARCHIVE only");
    const wxString archive = fromUtf8(shellPath(operands[0]));
    if (!wxFileExists(archive)) return fail(kUnreadable, "no archive " + operands[0]);
    ConsoleArchiveUi ui(archive);
    RecordArchiver archiver(&index);
    const int rc = archiver.ImportRecords(ui);
    if (!index.Save()) return fail(kUnreadable, "cannot write the records index");
    for (const wxString& line : archiver.AddedLines()) std::cout << terminalText(line) << '\n';
    if (rc != RecordArchiver::kDone) return kUnreadable;
    // Every record skipped (the archiver has said why): nothing was imported.
    return archiver.AddedLines().empty() ? kRefused : kOk;
}

// ---- save ----

struct SaveOptions {
    std::string device = "aed", serial = "12345678", start = "2026-03-01 14:30:05";
    std::string type = "Subject", surname, forename, dob, patientId;
    bool voice = false;
};

int saveSynthetic(Args& args) {
    if (!takeFlag(args, "--synth")) return fail(kUsage, "records save needs --synth");
    SaveOptions o;
    o.voice = takeFlag(args, "--voice");
    const std::pair<const char*, std::string*> options[] = {
        {"--device", &o.device},   {"--serial", &o.serial},     {"--start", &o.start}, {"--type", &o.type},
        {"--surname", &o.surname}, {"--forename", &o.forename}, {"--dob", &o.dob},     {"--patient-id", &o.patientId}};
    for (const auto& [name, value] : options)
        if (takeOption(args, name, *value)) requireUtf8Text(*value, name);
    const auto catalogue = takeCatalogue(args);
    if (!catalogue) return kFailure;
    if (!args.empty()) return fail(kUsage, "unknown argument " + args[0]);

    sim::DeviceKind kind;
    if (o.device == "aed") kind = sim::DeviceKind::Aed;
    else if (o.device == "zuz") kind = sim::DeviceKind::Zuz;
    else if (o.device == "hxu") kind = sim::DeviceKind::Hxu;
    else return fail(kUsage, "unknown device " + o.device);
    if (o.voice && kind != sim::DeviceKind::Aed)
        return fail(kUsage, "--voice goes with --device aed: only the AED records voice");
    // The serial becomes part of the record's file names.
    if (o.serial.size() != 8 || o.serial.find_first_not_of("0123456789") != std::string::npos)
        return fail(kUsage, "--serial wants 8 digits");
    bool dateOfBirthValid = false;
    const wxString dateOfBirth = normaliseDateOfBirth(fromUtf8(o.dob), wxDateTime::Today(), dateOfBirthValid);
    if (!dateOfBirthValid) return fail(kUsage, kDateOfBirthUsage);
    wxDateTime when;
    wxString::const_iterator end;
    const wxString startText = fromUtf8(o.start);
    if (!when.ParseFormat(startText, "%Y-%m-%d %H:%M:%S", &end) || end != startText.end())
        return fail(kUsage, "--start wants \"YYYY-MM-DD HH:MM:SS\"");

    sim::Scenario scenario = sim::typicalRescue(kind, o.serial, when);
    scenario.withVoice = o.voice;
    sim::SyntheticIncident synthetic;
    std::string error;
    if (!sim::buildIncident(*catalogue, scenario, synthetic, &error)) return fail(kFailure, error);

    IncidentInfo info(0, 1, kind == sim::DeviceKind::Zuz ? -1 : 2);
    info.setIsHxu(kind == sim::DeviceKind::Hxu);
    info.setSerial(fromUtf8(o.serial));
    info.setStartTime(when);
    const wxString name = info.name();

    // The viewer's Save, with the patient-details dialog answered by the options.
    Incident incident(*catalogue, name);
    incident.setStartTime(when);
    incident.ecg() = std::move(synthetic.ecg);
    if (!synthetic.icg.empty()) incident.icg() = std::move(synthetic.icg);
    incident.rawEvents() = std::move(synthetic.events);
    if (!synthetic.voice.empty()) incident.voice() = std::move(synthetic.voice);
    RecordEntry entry;
    entry.surname = fromUtf8(o.surname);
    entry.forename = fromUtf8(o.forename);
    entry.dateOfBirth = dateOfBirth;
    entry.patientId = fromUtf8(o.patientId);
    // The same date text as a download from a device gives.
    entry.eventDateTime = when.Format("%d %b %Y ") + when.Format("%X") + when.Format(" %Z");
    if (const int status = saveRecord(incident, entry, o.type)) return status;
    showBox("Save Status", "Event successfully saved");
    std::cout << "saved\t" << text(entry.recordName) << '\t' << text(name) << '\n';
    return kOk;
}

} // namespace

int runRecords(const Args& input) {
    Args args = input;
    static const std::string help = [] {
        std::string h = kHelp;
        h.replace(h.find("%t"), 2, kTrashHelp);
        return h.replace(h.find("%s"), 2, kRecordExportHelp);
    }();
    if (const int status = helpStatus(args, help.c_str()); status >= 0) return status;
    const std::string verb = takeVerb(args);
    if (verb == "save") return saveSynthetic(args);
    if (isRecordExportVerb(verb)) return runRecordExport(verb, args);
    if (isTrashVerb(verb)) return runTrashVerb(verb, args);
    const bool json = takeJson(args);
    if (json && verb != "list" && verb != "show" && verb != "analyse" && verb != "types")
        return fail(kUsage, "--json goes with records list, show, analyse and types");
    if (verb == "show") {
        const auto catalogue = takeCatalogue(args);
        if (!catalogue) return kUnreadable;
        refuseUnknownOptions(args);
        if (args.size() != 1) return fail(kUsage, "records show takes KEY only");
        RecordsIndex index;
        return show(index, *catalogue, args[0], json);
    }
    if (verb == "analyse") {
        const auto catalogue = takeCatalogue(args);
        if (!catalogue) return kUnreadable;
        refuseUnknownOptions(args);
        if (args.size() != 1) return fail(kUsage, "records analyse takes KEY only");
        RecordsIndex index;
        return analyse(index, *catalogue, args[0], json);
    }
    if (verb != "list" && verb != "export" && verb != "import" && verb != "types" && verb != "add-type") {
        std::cerr << help;
        return fail(kUsage, "unknown verb records " + verb);
    }
    const ListQuery query = verb == "list" ? takeListQuery(args) : ListQuery();
    refuseUnknownOptions(args);
    // An import saves the index anyway: a fresh folder's files are then written once, not twice.
    RecordsIndex index(verb == "import" ? RecordsIndex::CreateMissing::OnSave : RecordsIndex::CreateMissing::Now);
    if (verb == "list") return args.empty() ? list(index, json, query) : fail(kUsage, "records list takes no arguments");
    if (verb == "types") return args.empty() ? types(index, json) : fail(kUsage, "records types takes no arguments");
    if (verb == "add-type") return addType(index, args);
    return verb == "export" ? exportRecords(index, args) : importArchive(index, args);
}

} // namespace velyra::cli
