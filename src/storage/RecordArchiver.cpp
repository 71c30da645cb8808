#include "storage/RecordArchiver.h"

#include "storage/AuFile.h"
#include "storage/OldEventFile.h"
#include "storage/ParallelDeflate.h"
#include "storage/RecordCheck.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordLimits.h"
#include "storage/RecordStaging.h"
#include "storage/RecordTypeName.h"
#include "storage/ZipArchiveWriter.h"
#include "storage/ZipDirectory.h"
#include "storage/ZipEntryInflater.h"
#include "storage/ZipLinkEntries.h"
#include "storage/RecordsIndex.h"
#include "storage/NewFile.h"
#include "storage/SafeReplaceFile.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace velyra {
namespace {

const char* const kRepository = "Repository";
const char* const kDetails = "details.db";
constexpr std::size_t kCopyChunk = 64 * 1024;
// libdeflate's default: archives as small as zip -6 makes them, in a third of its time.
constexpr int kDeflateLevel = 6;

wxString repositoryPath(const wxString& fileName) { return wxString(kRepository) + wxFILE_SEP_PATH + fileName; }

wxString withExtension(const wxString& path, const wxString& ext) {
    wxFileName name(path);
    name.SetExt(ext);
    return name.GetFullPath();
}

// The record an entry belongs to: its last name part without the extension,
// whatever folder or drive the name tries to reach.
wxString entryKey(const wxString& name) {
    const size_t cut = name.find_last_of("/\\:");
    const wxString last = cut == wxString::npos ? name : name.Mid(cut + 1);
    return wxFileName(last, wxPATH_UNIX).GetName();
}

// The same rule for a name as the archive stores it.
bool isPlainStoredName(const std::string& stored) {
    if (stored.empty() || stored == "." || stored == "..") return false;
    // Bytewise: none of these bytes can be part of a longer character in UTF-8
    // or in the old DOS code page, whatever the name turns out to be in.
    for (unsigned char c : stored) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

enum class Extracted { Done, TooLarge, Failed };

// Copies the current entry to a new file through the zip stream, stopping
// at the limit whatever the entry claims; anything but a whole copy leaves
// no file behind.
Extracted streamEntry(wxZipInputStream& zip, const wxString& target, wxFileOffset limit) {
    wxLogNull quiet;
    wxFile out;
    if (!CreateNewFile(target, out)) return Extracted::Failed;
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    bool written = true;
    wxFileOffset total = 0;
    while (written && zip.IsOk()) {
        const size_t got = zip.Read(buffer.get(), kCopyChunk).LastRead();
        total += static_cast<wxFileOffset>(got);
        if (total > limit) break;
        if (got > 0 && out.Write(buffer.get(), got) != got) written = false;
        // Nothing read and no end reported: a failing source, which would otherwise be read for ever.
        if (got == 0 && zip.IsOk()) break;
    }
    const bool ok = out.Close() && written && total <= limit && zip.GetLastError() == wxSTREAM_EOF;
    if (ok) return Extracted::Done;
    wxRemoveFile(target);
    return total > limit ? Extracted::TooLarge : Extracted::Failed;
}

// Extracts the current entry: whole in one go when the inflater vouches for
// it, else through the zip stream. The size was checked against the limit
// before. `whole` is given the bytes written (inflater.size() of them) when
// they were held whole, null otherwise.
Extracted extractEntry(wxZipInputStream& zip, ZipEntryInflater& inflater, const wxZipEntry& entry,
                       std::size_t position, const wxString& target, wxFileOffset limit,
                       const std::uint8_t*& whole) {
    const std::uint8_t* bytes = entry.GetSize() > limit ? nullptr : inflater.read(entry, position);
    whole = nullptr;
    if (!bytes) return streamEntry(zip, target, limit);
    wxLogNull quiet;
    wxFile out;
    if (!CreateNewFile(target, out)) return Extracted::Failed;
    const bool written = inflater.size() == 0 || out.Write(bytes, inflater.size()) == inflater.size();
    if (out.Close() && written) {
        whole = bytes;
        return Extracted::Done;
    }
    wxRemoveFile(target);
    return Extracted::Failed;
}

// The most a record file of each kind can hold: a day of ECG, of voice.
wxFileOffset sizeLimit(const wxString& extension) {
    if (extension == "header") return limits::kHeaderBytes;
    if (extension == "dat") return limits::kEcgSamples * limits::kSignals;
    if (extension == "evt") return limits::kOldEventBytes;
    if (extension == "au") return limits::kVoiceSamples + limits::kAuHeaderBytes;
    if (extension == "spk") return limits::kVoiceSamples;
    return -1; // not a record file
}

void removeWorkingDetails() {
    wxLogNull quiet;
    if (wxFileName::Exists(kDetails, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) wxRemoveFile(kDetails);
}

// Every kind of file a record can have in the repository or an archive.
const std::set<wxString> kRecordExtensions = {"header", "dat", "evt", "au", "spk"};

std::vector<wxString> fileNames(const wxString& key, const std::set<wxString>& extensions) {
    std::vector<wxString> names;
    for (const wxString& extension : extensions) names.push_back(key + "." + extension);
    return names;
}

// Real headers take a few hundred bytes; a larger one is checked from its file.
constexpr std::size_t kHeldHeaderBytes = 1024;

// One record as an import takes it: staged whole before anything of it
// reaches the repository or the index.
struct StagedRecord {
    std::set<wxString> extensions;
    // The header's bytes while its signal file is awaited, when they were
    // extracted whole; the signals are then checked from the bytes extracted
    // instead of being read back.
    std::string header;
    bool headerHeld = false;
    bool signalsChecked = false;
    bool signalsLoad = false;
    wxString signalsWhy;
};

// State of one import: the staging folder all its records are written to,
// which records were skipped and which were staged, in archive order.
struct ImportState {
    std::unique_ptr<BatchStaging> staging; // made when the first record is staged
    std::set<wxString> skipped;
    std::vector<wxString> order;
    std::map<wxString, StagedRecord> staged;

    bool isStaged(const wxString& key) const { return staged.count(key) != 0; }
    // The record's later entries are skipped and what was already staged of it is removed.
    void skipRecord(const wxString& key) {
        skipped.insert(key);
        drop(key);
    }
    void drop(const wxString& key) {
        if (!staged.erase(key)) return;
        order.erase(std::find(order.begin(), order.end(), key));
        staging->discard(fileNames(key, kRecordExtensions));
    }
};

} // namespace

RecordArchiver::RecordArchiver(RecordsIndex* index, HeaderLocator locateHeader)
    : index_(index), locateHeader_(locateHeader ? std::move(locateHeader) : HeaderLocator(FindHeaderOnDatabasePath)) {}

wxString RecordArchiver::FindHeaderOnDatabasePath(const wxString& key) {
    wxArrayString folders;
    wxString path;
    if (wxGetEnv("WFDB", &path))
        folders = wxSplit(path, wxPATH_SEP[0], 0);
    else {
        folders.Add(".");
        folders.Add(kRepository);
    }
    for (const wxString& folder : folders) {
        if (folder.empty()) continue;
        const wxString candidate = folder + wxFILE_SEP_PATH + key + ".header";
        if (wxFileExists(candidate)) return candidate;
    }
    return wxString();
}

bool RecordArchiver::IsPlainEntryName(const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (wxUniChar c : name) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

int RecordArchiver::ExportRecords(ArchiveUserInterface& ui, const std::vector<wxString>& keys) {
    const wxString path =
        ui.chooseSaveFile(_("Specify destination file"), "VelyraExportFile.vlr", _("VLR files (*.vlr)|*.vlr"));
    if (path.empty()) return kCancelled;

    const wxDateTime now = wxDateTime::Now();
    SafeReplaceFile archive(path);
    bool ok = archive.isOpened();
    wxString failedFile = ok ? wxString() : archive.problem();
    std::string details;
    if (ok) {
        std::map<wxString, std::string> linesOf;
        for (const RecordEntry& entry : index_->GetRecords()) linesOf[entry.key] += formatRecordLine(entry);
        std::vector<wxString> files;
        std::set<wxString> done;
        for (const wxString& key : keys) {
            // Two rows with one key would put its files in twice, and a second
            // copy makes the import skip the whole record.
            if (!done.insert(key).second) continue;
            details += linesOf[key];

            const wxString header = locateHeader_(key);
            std::vector<wxString> candidates;
            if (header.empty()) {
                wxLogWarning("%s", "Couldn't find expected header file: " + key);
                candidates = {repositoryPath(key + ".dat"), repositoryPath(key + ".evt"), repositoryPath(key + ".au")};
            } else {
                candidates = {header, withExtension(header, "dat"), withExtension(header, "evt"),
                              withExtension(header, "au")};
            }
            for (const wxString& file : candidates)
                if (wxFileExists(file)) files.push_back(file);
        }

        // Entries are deflated on the cores a few ahead and written in order.
        ZipArchiveWriter zip(archive.file());
        ParallelDeflate deflater(files, kDeflateLevel);
        for (const wxString& file : files) {
            const ParallelDeflate::Result result = deflater.next();
            const wxString name = wxFileName(file).GetFullName();
            if (result.outcome == ParallelDeflate::Outcome::Ready)
                ok = zip.add(name, now, result.data);
            else if (result.outcome == ParallelDeflate::Outcome::TooLargeToHold)
                ok = zip.addFileStreamed(name, now, file, kDeflateLevel);
            else
                ok = false;
            if (!ok) {
                failedFile = file;
                break;
            }
        }
        // The entry list goes straight into the archive: no copy of patient
        // details stays in the working folder, and none is written through a
        // link someone left there. A list an earlier version left is removed.
        removeWorkingDetails();
        if (ok) {
            ok = zip.add(kDetails, now, ParallelDeflate::deflateBytes(details.data(), details.size(), kDeflateLevel));
            if (!ok) failedFile = kDetails;
        }
        if (!zip.finish()) {
            if (ok) failedFile = archive.tempPath();
            ok = false;
        }
    }
    if (ok && !archive.commit()) {
        ok = false;
        failedFile = path;
    }
    if (!ok) {
        archive.discard();
        wxLogError("%s", "Couldn't write archive " + path + " (" + failedFile + ")");
        ui.showMessage(_("Records could not be exported to ") + path + _(".\nNo archive was written."),
                       _("Export Error"), ArchiveUserInterface::Icon::Error);
        return kArchiveNotWritten;
    }
    return kDone;
}

int RecordArchiver::ImportRecords(ArchiveUserInterface& ui) {
    addedLines_.clear();
    const wxString path = ui.chooseOpenFile(_("Specify record archive file"), _("VLR files (*.vlr;*.zmt)|*.vlr;*.zmt"));
    if (path.empty() || !wxFileExists(path)) return kCancelled;
    const wxString archiveName = wxFileName(path).GetFullName();

    std::unique_ptr<wxFileInputStream> file;
    std::unique_ptr<wxZipInputStream> zip;
    int total = 0;
    {
        wxLogNull quiet; // one line of our own says it
        file.reset(new wxFileInputStream(path));
        if (file->IsOk()) {
            zip.reset(new wxZipInputStream(*file));
            total = zip->GetTotalEntries();
        }
    }
    const auto reportInvalid = [&] {
        ui.showMessage(_("Record ") + archiveName + _(" can't be imported.\nIt appears to be invalid."),
                       _("Import Error"), ArchiveUserInterface::Icon::Warning);
        wxLogError("%s", archiveName + " can't be imported .  It appears to be invalid.");
    };
    if (total <= 0) {
        reportInvalid();
        return kInvalidArchive;
    }

    // Only the archive's own entry list is read, never one left by an earlier command.
    removeWorkingDetails();
    // A link stored in the archive is never taken, not even as a file holding its text.
    const std::set<std::string> links = FindZipLinkEntries(path);
    const std::vector<ZipDirectoryEntry> directory = ReadZipDirectory(path);
    const auto isLinkEntry = [&](const wxZipEntry& entry) {
        return links.count(std::string(entry.GetInternalName().utf8_str())) != 0;
    };
    // The entry list is read as it streams past, first line of each key only.
    std::vector<RecordEntry> details;
    std::set<wxString> listedKeys;
    std::size_t repeatedLines = 0;
    RecordLineReader detailsReader([&](RecordEntry&& entry) {
        if (listedKeys.size() >= static_cast<std::size_t>(limits::kImportRecords) ||
            !listedKeys.insert(entry.key).second) {
            ++repeatedLines;
            return;
        }
        details.push_back(std::move(entry));
    });
    bool haveDetails = false;

    // Entries are read whole from the file where that is safe, inflated a few
    // ahead on a second core; through the zip stream otherwise.
    auto inflater = std::make_unique<ZipEntryInflater>(path, true);

    ProgressReporter& progress = ui.progress();
    progress.open(_("Progress..."), _("Extracting records from archive"), total, false);
    ImportState state;
    bool tooManyRecords = false;
    int number = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip->GetNextEntry()); entry; entry.reset(zip->GetNextEntry())) {
        progress.update(std::min(++number, total));
        inflater->moveTo(number - 1);
        const wxString name = entry->GetInternalName();
        // The toolkit may read a stored name as a path of the system it runs
        // on and tidy it, so the name is judged as stored as well, byte for
        // byte, and shown as stored.
        const std::string* stored = number <= static_cast<int>(directory.size()) ? &directory[number - 1].name : nullptr;
        wxString shown = stored ? wxString::FromUTF8(stored->data(), stored->size()) : name;
        if (shown.empty()) shown = name;
        const wxString key = entryKey(shown);
        const auto refuse = [&](const wxString& reason) {
            wxLogError("%s", "Refused archive entry \"" + shown + "\": " + reason + ". Record " + key + " is skipped.");
            if (!key.empty()) state.skipRecord(key);
        };
        if (entry->IsDir() || !IsPlainEntryName(name) || (stored && !isPlainStoredName(*stored))) {
            refuse("only a bare file name may be extracted");
            continue;
        }
        if (name == kDetails) {
            if (haveDetails || isLinkEntry(*entry) || entry->GetSize() > limits::kDetailsBytes) {
                wxLogError("%s", "Refused the entry list " + name + " of " + archiveName +
                                     ": a second one, a link, or larger than any list of records");
                details.clear();
                haveDetails = true;
                continue;
            }
            std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
            wxFileOffset read = 0;
            while (zip->IsOk() && read <= limits::kDetailsBytes) {
                const size_t got = zip->Read(buffer.get(), kCopyChunk).LastRead();
                if (got == 0) break;
                read += static_cast<wxFileOffset>(got);
                detailsReader.feed(buffer.get(), got);
            }
            detailsReader.finish();
            haveDetails = true;
            if (read > limits::kDetailsBytes || zip->GetLastError() != wxSTREAM_EOF) {
                wxLogError("%s", "Couldn't read the entry list " + name + " of " + archiveName + " whole");
                details.clear();
            }
            continue;
        }
        if (state.skipped.count(key)) continue;
        const wxString extension = wxFileName(name, wxPATH_UNIX).GetExt();
        const wxFileOffset limit = sizeLimit(extension);
        if (!IsRecordKey(key) || limit < 0) {
            refuse("not a file of a record");
            continue;
        }
        if (isLinkEntry(*entry)) {
            refuse("a link");
            continue;
        }
        // Looked for at a record's first entry; a file that appears later is
        // still never replaced when the record is moved into place.
        if (!state.isStaged(key) && (!ExistingRecordFiles(key).empty() || index_->FindRecord(key) >= 0)) {
            ui.showMessage(_("Record ") + key + _(" already exists in directory.\nThis entire record will be skipped."),
                           _("Import Warning"), ArchiveUserInterface::Icon::Warning);
            state.skipRecord(key);
            continue;
        }
        if (state.isStaged(key) && state.staged[key].extensions.count(extension)) {
            refuse("the archive holds it twice");
            continue;
        }
        if (entry->GetSize() > limit) {
            refuse("larger than a record's ." + extension + " can be");
            continue;
        }
        if (!state.isStaged(key) && state.staged.size() >= static_cast<std::size_t>(limits::kImportRecords)) {
            if (!tooManyRecords)
                wxLogError("%s", archiveName + wxString::Format(" holds more records than one import takes (%d); "
                                                                "the rest are skipped",
                                                                limits::kImportRecords));
            tooManyRecords = true;
            state.skipped.insert(key);
            continue;
        }
        if (!state.isStaged(key)) {
            if (!state.staging) {
                state.staging = std::make_unique<BatchStaging>();
                if (!state.staging->isReady()) {
                    wxLogError("Failed to create Repository Directory");
                    progress.close();
                    return kNoRepository;
                }
            }
            state.staged[key];
            state.order.push_back(key);
        }
        StagedRecord& record = state.staged[key];
        const std::uint8_t* whole = nullptr;
        const Extracted result =
            extractEntry(*zip, *inflater, *entry, number - 1, state.staging->path(name), limit, whole);
        if (result == Extracted::TooLarge) {
            refuse("larger than a record's ." + extension + " can be");
            continue;
        }
        if (result == Extracted::Failed) {
            wxLogError("%s", "Couldn't extract " + name + " from " + archiveName);
            ui.showMessage(_("Record ") + key +
                               _(" could not be extracted from the archive.\nThis entire record will be skipped."),
                           _("Import Error"), ArchiveUserInterface::Icon::Warning);
            state.skipRecord(key);
            continue;
        }
        record.extensions.insert(extension);
        if (whole && extension == "header" && inflater->size() <= kHeldHeaderBytes) {
            record.header.assign(reinterpret_cast<const char*>(whole), inflater->size());
            record.headerHeld = true;
        } else if (whole && extension == "dat" && record.headerHeld) {
            record.signalsChecked = true;
            record.signalsLoad = CheckRecordSignals(key, record.header, whole, inflater->size(), record.signalsWhy);
            record.header = std::string();
        }
    }
    // The records taken stand whole; the rest of the archive cannot be reached.
    const bool endedEarly = number < total || zip->GetLastError() == wxSTREAM_READ_ERROR;
    if (endedEarly) wxLogError("%s", archiveName + " ended before all its entries were read");
    inflater.reset();
    zip.reset();
    file.reset();
    if (detailsReader.refusedLines() > 0)
        wxLogError("%s", wxString::Format("Refused %zu lines of %s: too long, or a tab or NUL inside a field",
                                          detailsReader.refusedLines(), kDetails));
    if (repeatedLines > 0)
        wxLogWarning("%s", wxString::Format("Ignored %zu further lines of %s for records it already listed",
                                            repeatedLines, kDetails));

    std::map<wxString, const RecordEntry*> detailsOf;
    for (const RecordEntry& read : details) {
        if (state.skipped.count(read.key)) continue;
        if (!state.isStaged(read.key)) {
            wxLogMessage("Mismatch betweeen details.db and actual files included in .zmt file");
            continue;
        }
        detailsOf[read.key] = &read;
    }
    // Files nobody can see or delete from the records page would only block a later import.
    for (const wxString& key : std::vector<wxString>(state.order)) {
        if (detailsOf.count(key)) continue;
        wxLogWarning("%s", "Record " + key + " has no entry in details.db; its files were removed");
        state.drop(key);
    }

    progress.close();
    if (!state.order.empty())
        progress.open(_("Progress..."), _("Parsing individual records"), static_cast<int>(state.order.size()), false);
    int parsed = 0;
    int newTypes = 0;
    bool typesRefused = false;
    std::vector<std::pair<wxString, wxString>> added; // key, "old->new"
    for (const wxString& key : std::vector<wxString>(state.order)) {
        progress.update(++parsed);
        StagedRecord& record = state.staged[key];
        const BatchStaging& staging = *state.staging;
        const auto dropRecord = [&](const wxString& reason) {
            wxLogError("%s", "Record " + key + " can't be imported: " + reason);
            state.drop(key);
        };
        for (const char* needed : {"header", "dat", "evt"}) {
            if (!record.extensions.count(needed)) {
                dropRecord(wxString("the archive holds no ") + key + "." + needed);
                break;
            }
        }
        if (!state.isStaged(key)) continue;
        const OldEvents upgraded = UpgradeOldEventFile(staging.path(key + ".evt"));
        if (upgraded == OldEvents::Invalid || upgraded == OldEvents::Failed) {
            wxLogError("%s", key + (upgraded == OldEvents::Invalid
                                        ? " can't be imported from old format.  It appears to be invalid."
                                        : " can't be imported from old format.  It could not be converted."));
            state.drop(key);
            continue;
        }
        if (record.extensions.count("spk")) {
            if (record.extensions.count("au")) {
                wxRemoveFile(staging.path(key + ".spk")); // the current form wins
            } else {
                wxLogMessage("Converting old spk to au");
                if (!convertSpkToAu(staging.path(key + ".spk"))) {
                    dropRecord("its old voice file could not be converted");
                    continue;
                }
                record.extensions.insert("au");
            }
            record.extensions.erase("spk");
        }
        wxString why = record.signalsWhy;
        const bool loads = !record.signalsChecked ? CheckRecordLoads(staging.folder(), key, why)
                                                  : record.signalsLoad &&
                                                        CheckRecordEventsAndVoice(staging.folder(), key, why);
        if (!loads) {
            dropRecord(why);
            continue;
        }

        const RecordEntry& read = *detailsOf[key];
        // The bounds of a record typed here: the index must read every entry back.
        // (Its record name is given anew here.)
        RecordEntry bounded = read;
        bounded.recordName.clear();
        if (const int field = FirstOverlongField(bounded); field >= 0) {
            dropRecord(wxString::Format("its %s is longer than %zu characters", RecordFieldName(field),
                                        RecordFieldLimit(field)));
            continue;
        }
        wxString type = read.recordType();
        // A type new here is created only as the New Record Type entry would
        // create it; a record of another type goes under the default type.
        if (index_->GetNextRecordName(type).empty() && checkRecordTypeName(type) != RecordTypeNameProblem::None) {
            wxLogMessage("%s", "Record " + key + " has the record type \"" + type +
                                   "\", which cannot be created here; it is entered as " + _("Subject"));
            type = _("Subject");
        }
        if (index_->GetNextRecordName(type).empty()) {
            if (newTypes >= limits::kImportNewTypes) {
                typesRefused = true;
                dropRecord("it would create one record type more than an import may create");
                continue;
            }
            if (!index_->AddRecordType(type)) {
                dropRecord("its record type \"" + type + "\" cannot be stored");
                continue;
            }
            ++newTypes;
        }
        if (index_->IsTypeFull(type)) {
            dropRecord("its record type \"" + type + "\" has no record numbers left");
            continue;
        }
        RecordEntry entry = read;
        entry.recordName = index_->GetNextRecordName(type);
        if (index_->AddRecord(entry) != 0) {
            dropRecord("the records index refused " + entry.recordName);
            continue;
        }
        added.emplace_back(key, read.recordName + "->" + entry.recordName);
    }
    progress.close();

    // The index first, then the files: a process killed in between leaves
    // staged records that the next start moves into place.
    if (!added.empty() && !index_->Save()) {
        for (const auto& line : added) index_->RemoveRecord(line.first);
        index_->Save();
        added.clear();
        ui.showMessage(_("The records index could not be written.\nNo records were imported."), _("Import Error"),
                       ArchiveUserInterface::Icon::Error);
        return kDone;
    }
    bool indexChanged = false;
    for (const auto& line : added) {
        std::vector<wxString> moved;
        if (state.staging->commit(fileNames(line.first, state.staged[line.first].extensions), &moved)) {
            addedLines_.push_back(line.second);
            continue;
        }
        wxLogError("%s", "Couldn't move the files of " + line.first + " into the repository");
        wxLogNull quiet;
        for (const wxString& f : moved) wxRemoveFile(f);
        index_->RemoveRecord(line.first);
        indexChanged = true;
    }
    if (indexChanged) index_->Save();

    if (typesRefused)
        ui.showMessage(wxString::Format(_("This archive would create more than %d new record types.\nRecords of "
                                          "further types were skipped."),
                                        limits::kImportNewTypes),
                       _("Import Warning"), ArchiveUserInterface::Icon::Warning);
    if (!addedLines_.empty()) {
        wxString text = _("The following records have been added:\n\n");
        for (const wxString& line : addedLines_) text += line + "\n";
        ui.showMessage(text, _("Success"), ArchiveUserInterface::Icon::Information);
    } else if (endedEarly) {
        reportInvalid();
    } else {
        ui.showMessage(_("All records have been skipped"), _("Import Warning"),
                       ArchiveUserInterface::Icon::Information);
    }
    return kDone;
}

} // namespace velyra
