#include "cli/TrashVerbs.h"

#include "cli/Confirmation.h"
#include "cli/TerminalText.h"
#include "security/PasswordStore.h"
#include "storage/RecordTrash.h"
#include "storage/RecordsIndex.h"
#include "storage/TrashRetention.h"

#include <wx/datetime.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace velyra::cli {

const char kTrashHelp[] =
    "  delete KEY... [--password-stdin]\n"
    "                        moves the records and their files into the repository's trash after\n"
    "                        the program's password, asked on the terminal or read from standard\n"
    "                        input's first line\n"
    "  trash                 the deleted records: key, record name, surname, forename, patient ID,\n"
    "                        deleted (UTC, YYYY-MM-DD HH:MM:SS); they go for good after the retention\n"
    "                        of the program's settings (default 30 days)\n"
    "  restore KEY...        brings deleted records back under their record name (or, when it was\n"
    "                        issued again since, the next name of their type); prints old->new names\n"
    "  empty-trash [--password-stdin]\n"
    "                        removes every deleted record for good, after the program's password\n";

namespace {

std::string text(const wxString& s) { return std::string(s.utf8_str()); }

std::unique_ptr<wxConfigBase> settings() { return OpenPasswordStore("velyra"); }

void expire(RecordTrash& trash) {
    const int removed = EmptyExpiredTrash(trash, settings().get());
    if (removed > 0) std::cerr << "velyra-cli: " << removed << " deleted records past their retention removed for good\n";
}

int deleteRecords(Args& args) {
    const bool fromStdin = takeFlag(args, "--password-stdin");
    refuseUnknownOptions(args);
    if (args.empty()) return fail(kUsage, "records delete takes KEY...");
    RecordsIndex index;
    std::vector<wxString> keys;
    if (const int status = indexedKeys(index, args, keys)) return status;
    if (const int refused = checkProgramPassword(fromStdin)) return refused;

    RecordTrash trash(index);
    if (trash.moveToTrash(keys) != RecordTrash::Result::Done)
        return fail(kUnreadable, "cannot move the records into the trash; nothing was deleted");
    expire(trash);
    std::cerr << "Information: Deletion successful\n";
    return kOk;
}

int listTrash(Args& args) {
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "records trash takes no arguments");
    RecordsIndex index;
    RecordTrash trash(index);
    expire(trash);
    for (const TrashedRecord& r : trash.records()) {
        const RecordEntry& e = r.entry;
        std::cout << terminalText(e.key) << '\t' << terminalText(e.recordName) << '\t' << terminalText(e.surname)
                  << '\t' << terminalText(e.forename) << '\t' << terminalText(e.patientId) << '\t'
                  << text(wxDateTime(static_cast<time_t>(r.deletedAt)).Format("%Y-%m-%d %H:%M:%S", wxDateTime::UTC))
                  << '\n';
    }
    return kOk;
}

int restore(Args& args) {
    refuseUnknownOptions(args);
    if (args.empty()) return fail(kUsage, "records restore takes KEY...");
    RecordsIndex index;
    RecordTrash trash(index);
    int status = kOk;
    for (const std::string& operand : args) {
        const wxString key = wxString::FromUTF8(operand.c_str());
        const int at = trash.find(key);
        const wxString oldName = at >= 0 ? trash.records()[at].entry.recordName : wxString();
        wxString newName;
        switch (trash.restore(key, &newName)) {
        case RecordTrash::Result::Done:
            std::cout << terminalText(oldName) << "->" << terminalText(newName) << '\n';
            break;
        case RecordTrash::Result::NotFound:
            status = fail(kNotFound, "no record " + operand + " in the trash");
            break;
        case RecordTrash::Result::FilesInTheWay:
            status = fail(kRefused, "record " + operand + " is in the repository already");
            break;
        case RecordTrash::Result::IndexRefused:
            status = fail(kRefused, "the records index would not take " + operand + " again");
            break;
        case RecordTrash::Result::NotWritten:
            status = fail(kUnreadable, "cannot restore " + operand + ": the repository or the index could not be written");
            break;
        }
    }
    return status;
}

int emptyTrash(Args& args) {
    const bool fromStdin = takeFlag(args, "--password-stdin");
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "records empty-trash takes no arguments");
    RecordsIndex index;
    RecordTrash trash(index);
    if (trash.records().empty()) {
        std::cerr << "velyra-cli: the trash is empty\n";
        return kOk;
    }
    if (const int refused = checkProgramPassword(fromStdin)) return refused;
    const std::size_t listed = trash.records().size();
    const int removed = trash.empty();
    if (static_cast<std::size_t>(removed) != listed) return fail(kUnreadable, "cannot rewrite the trash list");
    std::cerr << "velyra-cli: " << removed << " deleted records removed for good\n";
    return kOk;
}

} // namespace

bool isTrashVerb(const std::string& verb) {
    return verb == "delete" || verb == "trash" || verb == "restore" || verb == "empty-trash";
}

int runTrashVerb(const std::string& verb, Args& args) {
    if (verb == "delete") return deleteRecords(args);
    if (verb == "trash") return listTrash(args);
    if (verb == "restore") return restore(args);
    return emptyTrash(args);
}

} // namespace velyra::cli
