#include "storage/RecordArchiver.h"

#include "storage/AuFile.h"
#include "storage/RecordsIndex.h"
#include "storage/SafeReplaceFile.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace velyra {
namespace {

const char* const kRepository = "Repository";
const char* const kDetails = "details.db";
constexpr std::size_t kCopyChunk = 64 * 1024;
constexpr int kOldSectorSize = 512;
constexpr int kOldSectorHeader = 10;
constexpr int kOldSectorRecords = 500;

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

bool copyFileToEntry(wxZipOutputStream& zip, const wxString& path, const wxDateTime& when) {
    wxLogNull quiet;
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return false;
    if (!zip.PutNextEntry(wxFileName(path).GetFullName(), when, in.Length())) return false;
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    for (;;) {
        const size_t got = in.Read(buffer.get(), kCopyChunk);
        if (got > 0 && !zip.Write(buffer.get(), got).IsOk()) return false;
        // A short read is the end or an error; an error must not be taken for the end.
        if (got < kCopyChunk) break;
    }
    return !in.Error() && zip.CloseEntry();
}

// Copies the current entry to a file; a failed read (bad checksum, cut-off
// archive) or write leaves no file behind.
bool extractEntry(wxZipInputStream& zip, const wxString& target, bool replace) {
    wxLogNull quiet;
    wxFile out;
    if (!out.Create(target, replace, wxS_DEFAULT)) return false;
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    bool written = true;
    while (written && zip.IsOk()) {
        const size_t got = zip.Read(buffer.get(), kCopyChunk).LastRead();
        if (got > 0 && out.Write(buffer.get(), got) != got) written = false;
        // Nothing read and no end reported: a failing source, which would otherwise be read for ever.
        if (got == 0 && zip.IsOk()) break;
    }
    const bool ok = out.Close() && written && zip.GetLastError() == wxSTREAM_EOF;
    if (!ok) wxRemoveFile(target);
    return ok;
}

enum class OldEvents { NotOld, Converted, Invalid, Failed };

// Old event files hold the devices' 512-byte sectors: a 10-byte header,
// 50 records of 10 bytes, 2 spare bytes. Keeps the records only.
OldEvents upgradeOldEventFile(const wxString& path) {
    wxFFile in;
    unsigned char sector[kOldSectorSize];
    wxFileOffset length = -1;
    {
        wxLogNull quiet;
        if (!in.Open(path, "rb")) return OldEvents::Failed;
        if (in.Read(sector, 2) < 2 || sector[0] != 0x11 || sector[1] != 0x11) return OldEvents::NotOld;
        length = in.Length();
    }
    wxLogMessage("Upgrading old evt file");
    if (length < 0 || length % kOldSectorSize != 0) return OldEvents::Invalid;

    wxLogNull quiet;
    if (!in.Seek(0)) return OldEvents::Failed;
    SafeReplaceFile out(path);
    while (in.Read(sector, kOldSectorSize) == static_cast<size_t>(kOldSectorSize))
        out.write(sector + kOldSectorHeader, kOldSectorRecords);
    if (in.Error()) return OldEvents::Failed;
    in.Close();
    return out.commit() ? OldEvents::Converted : OldEvents::Failed;
}

// State of one import: which records were skipped, which were extracted and
// which files this import wrote for each, so a record can be taken back whole.
struct ImportState {
    std::set<wxString> skipped;
    std::vector<wxString> extracted; // in archive order
    std::set<wxString> extractedKeys;
    std::map<wxString, std::vector<wxString>> written;
    std::map<wxString, int> entriesAdded;
    std::vector<std::pair<wxString, wxString>> addedLines; // key, "old->new"

    bool isExtracted(const wxString& key) const { return extractedKeys.count(key) != 0; }
    void addExtracted(const wxString& key) {
        if (extractedKeys.insert(key).second) extracted.push_back(key);
    }
    bool wrote(const wxString& key, const wxString& path) const {
        const auto it = written.find(key);
        return it != written.end() && std::find(it->second.begin(), it->second.end(), path) != it->second.end();
    }
    void removeWrittenFiles(const wxString& key) {
        wxLogNull quiet;
        for (const wxString& path : written[key]) wxRemoveFile(path);
        written.erase(key);
        if (extractedKeys.erase(key)) extracted.erase(std::find(extracted.begin(), extracted.end(), key));
    }
    // The record's later entries are skipped and what was already extracted
    // of it is removed, so no half record stays in the repository.
    void skipRecord(const wxString& key) {
        skipped.insert(key);
        removeWrittenFiles(key);
    }
};

void takeBackIndexEntries(RecordsIndex& index, ImportState& state, const wxString& key) {
    // This import appended them, so they are the last ones with the key.
    for (int n = state.entriesAdded[key]; n > 0; --n) {
        const std::vector<RecordEntry>& records = index.GetRecords();
        for (int at = static_cast<int>(records.size()) - 1; at >= 0; --at) {
            if (records[at].key == key) {
                index.RemoveRecordAt(at);
                break;
            }
        }
    }
    state.entriesAdded.erase(key);
    auto& lines = state.addedLines;
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == key; }), lines.end());
}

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
    wxString failedFile = ok ? wxString() : archive.tempPathFor(path);
    std::string details;
    if (ok) {
        wxFileOutputStream out(archive.file());
        wxZipOutputStream zip(out);
        std::map<wxString, std::string> linesOf;
        for (const RecordEntry& entry : index_->GetRecords()) linesOf[entry.key] += formatRecordLine(entry);
        std::set<wxString> done;
        for (const wxString& key : keys) {
            // Two rows with one key would put its files in twice, and a second
            // copy makes the import skip the whole record.
            if (!ok || !done.insert(key).second) continue;
            details += linesOf[key];

            std::vector<wxString> files;
            const wxString header = locateHeader_(key);
            if (header.empty()) {
                wxLogWarning("%s", "Couldn't find expected header file: " + key);
                files = {repositoryPath(key + ".dat"), repositoryPath(key + ".evt"), repositoryPath(key + ".au")};
            } else {
                files = {header, withExtension(header, "dat"), withExtension(header, "evt"),
                         withExtension(header, "au")};
            }
            for (const wxString& file : files) {
                if (!wxFileExists(file)) continue;
                if (!copyFileToEntry(zip, file, now)) {
                    ok = false;
                    failedFile = file;
                    break;
                }
            }
        }
        {
            // A working file: left beside the program as a record of the last export.
            wxLogNull quiet;
            wxFFile detailsFile(kDetails, "wb");
            if (!detailsFile.IsOpened() || detailsFile.Write(details.data(), details.size()) != details.size())
                wxLogWarning("Couldn't write %s", kDetails);
        }
        if (ok) {
            ok = zip.PutNextEntry(kDetails, now, details.size()) && zip.Write(details.data(), details.size()).IsOk() &&
                 zip.CloseEntry();
            if (!ok) failedFile = kDetails;
        }
        if (!zip.Close() || !out.IsOk()) {
            if (ok) failedFile = archive.tempPathFor(path);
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

    // Only the archive's own entry list may be read back, never one left by an earlier command.
    if (wxFileExists(kDetails)) wxRemoveFile(kDetails);
    bool haveDetails = false;

    ProgressReporter& progress = ui.progress();
    progress.open(_("Progress..."), _("Extracting records from archive"), total, false);
    ImportState state;
    int number = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip->GetNextEntry()); entry; entry.reset(zip->GetNextEntry())) {
        progress.update(++number);
        const wxString name = entry->GetInternalName();
        const wxString key = entryKey(name);
        if (entry->IsDir() || !IsPlainEntryName(name)) {
            wxLogError("%s", "Refused archive entry \"" + name + "\": only a bare file name may be extracted. Record " +
                                 key + " is skipped.");
            if (!key.empty()) state.skipRecord(key);
            continue;
        }
        const bool isDetails = name == kDetails;
        if (!isDetails) {
            if (state.skipped.count(key)) continue;
            if (wxFileName::Exists(repositoryPath(name))) {
                ui.showMessage(
                    _("Record ") + key + _(" already exists in directory.\nThis entire record will be skipped."),
                    _("Import Warning"), ArchiveUserInterface::Icon::Warning);
                state.skipRecord(key);
                continue;
            }
        }
        bool haveRepository = wxDirExists(kRepository);
        if (!haveRepository) {
            wxLogNull quiet;
            haveRepository = wxMkdir(kRepository, 0777);
        }
        if (!haveRepository) {
            wxLogError("Failed to create Repository Directory");
            if (wxFileExists(kDetails)) wxRemoveFile(kDetails);
            progress.close();
            return kNoRepository;
        }
        const wxString target = isDetails ? wxString(kDetails) : repositoryPath(name);
        // A record file never replaces one: its absence was checked just above.
        if (!extractEntry(*zip, target, isDetails)) {
            wxLogError("%s", "Couldn't extract " + name + " from " + archiveName);
            if (isDetails) {
                haveDetails = false;
                continue;
            }
            ui.showMessage(_("Record ") + key +
                               _(" could not be extracted from the archive.\nThis entire record will be skipped."),
                           _("Import Error"), ArchiveUserInterface::Icon::Warning);
            state.skipRecord(key);
            continue;
        }
        if (isDetails) {
            haveDetails = true;
            continue;
        }
        state.written[key].push_back(target);
        // Listed once even when a record's entries do not follow each other,
        // so its files are never upgraded twice.
        state.addExtracted(key);
    }
    // The records taken stand whole; the rest of the archive cannot be reached.
    const bool endedEarly = number < total || zip->GetLastError() == wxSTREAM_READ_ERROR;
    if (endedEarly) wxLogError("%s", archiveName + " ended before all its entries were read");
    zip.reset();
    file.reset();

    if (haveDetails) {
        std::string bytes;
        if (!readWholeFile(kDetails, bytes)) wxLogError("Couldn't read %s", kDetails);
        for (const RecordEntry& read : parseRecordLines(bytes)) {
            if (state.skipped.count(read.key)) continue;
            if (!state.isExtracted(read.key)) {
                wxLogMessage("Mismatch betweeen details.db and actual files included in .zmt file");
                continue;
            }
            const wxString type = read.recordType();
            wxString newName = index_->GetNextRecordName(type);
            if (newName.empty()) {
                index_->AddRecordType(type);
                newName = index_->GetNextRecordName(type);
            }
            RecordEntry entry = read;
            entry.recordName = newName;
            if (index_->AddRecord(entry) != 0) {
                wxLogError("%s",
                           "Couldn't enter record " + read.key + " (" + read.recordName + ") in the records index");
                continue;
            }
            ++state.entriesAdded[read.key];
            state.addedLines.emplace_back(read.key, read.recordName + "->" + newName);
        }
        wxRemoveFile(kDetails);
    }
    // Files nobody can see or delete from the records page would only block a later import.
    for (const wxString& key : std::vector<wxString>(state.extracted)) {
        if (state.entriesAdded.count(key)) continue;
        wxLogWarning("%s", "Record " + key + " has no entry in details.db; its files were removed");
        state.removeWrittenFiles(key);
    }

    progress.close();
    if (!state.extracted.empty())
        progress.open(_("Progress..."), _("Parsing individual records"), static_cast<int>(state.extracted.size()),
                      false);
    int parsed = 0;
    for (const wxString& key : std::vector<wxString>(state.extracted)) {
        progress.update(++parsed);
        const wxString evt = repositoryPath(key + ".evt");
        if (state.wrote(key, evt)) {
            const OldEvents result = upgradeOldEventFile(evt);
            if (result == OldEvents::Invalid || result == OldEvents::Failed) {
                wxLogError("%s", key + (result == OldEvents::Invalid
                                            ? " can't be imported from old format.  It appears to be invalid."
                                            : " can't be imported from old format.  It could not be converted."));
                takeBackIndexEntries(*index_, state, key);
                if (!state.wrote(key, repositoryPath(key + ".header")))
                    wxLogWarning("%s", "Couldn't find expected header file: " + key);
                state.removeWrittenFiles(key);
                continue;
            }
        }
        const wxString spk = repositoryPath(key + ".spk");
        if (state.wrote(key, spk)) {
            wxLogMessage("Converting old spk to au");
            if (!convertSpkToAu(spk)) wxLogError("%s", "Couldn't convert " + spk);
        }
    }

    for (const auto& line : state.addedLines) addedLines_.push_back(line.second);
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
    progress.close();
    return kDone;
}

} // namespace velyra
