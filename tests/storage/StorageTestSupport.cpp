/*
 * Implements the shared helpers of the storage tests: a one-line summary of a records index,
 * wxWidgets log capture as tagged lines, a scoped change of working directory, and an archive
 * interface that answers file dialogs from preset strings and records every dialog, message box
 * and progress call as text. It also writes and reads zip archives and lists the files in a
 * folder. LogCapture installs its Target as the active wxLog for its lifetime and puts the
 * previous target back when it is destroyed.
 */
#include "storage/StorageTestSupport.h"

#include "storage/RecordsIndex.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace velyra::test {

std::string describe(const RecordsIndex& index) {
    std::ostringstream out;
    for (const RecordTypeEntry& type : index.GetTypes()) out << type.typeName << '=' << type.count << ' ';
    out << '|';
    for (const RecordEntry& e : index.GetRecords()) out << ' ' << e.key << ':' << e.recordName;
    return out.str();
}

class LogCapture::Target : public wxLog {
public:
    std::vector<std::string> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        // Levels at or below wxLOG_Error, fatal included, become "E ", warnings become "W ", and
        // every other level, info and debug included, becomes "M "; logLines drops this
        // two-character prefix.
        const char* kind = level <= wxLOG_Error ? "E " : level == wxLOG_Warning ? "W " : "M ";
        lines.push_back(kind + msg.ToStdString());
    }
};

// target_ is declared before previous_, so it is built before SetActiveTarget installs it; the
// target it displaces is kept for the destructor.
LogCapture::LogCapture() : target_(new Target), previous_(wxLog::SetActiveTarget(target_)) {}

// Restoring the old target returns the one it replaces, normally this capture's Target, which is
// then deleted; nested captures must end in reverse order.
LogCapture::~LogCapture() { delete wxLog::SetActiveTarget(previous_); }

std::vector<std::string> LogCapture::lines() const {
    // Flushing first hands over any records wx still holds, so the copy is complete.
    wxLog::FlushActive();
    return target_->lines;
}

bool LogCapture::has(const std::string& line) const {
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

// The old directory is saved first, and the folder is created before the switch because changing
// into a nonexistent folder throws.
InDir::InDir(const std::string& path) : previous_(fs::current_path().string()) {
    fs::create_directories(path);
    fs::current_path(path);
}

InDir::~InDir() { fs::current_path(previous_); }

wxString RecordingArchiveUi::chooseSaveFile(const wxString& message, const wxString& defaultName,
                                            const wxString& filter) {
    dialogs.push_back(("save|" + message + "|" + defaultName + "|" + filter).ToStdString());
    return saveAnswer;
}

wxString RecordingArchiveUi::chooseOpenFile(const wxString& message, const wxString& filter) {
    dialogs.push_back(("open|" + message + "|" + filter).ToStdString());
    return openAnswer;
}

void RecordingArchiveUi::showMessage(const wxString& text, const wxString& caption, Icon icon) {
    boxes.push_back({text.ToStdString(), caption.ToStdString(), icon});
}

// For example, open("T", "M", 5, true) records "open|T|M|5|cancel"; without cancellable the last
// part is left off.
void RecordingArchiveUi::open(const wxString& title, const wxString& message, int range, bool cancellable) {
    progressSteps.push_back(
        wxString::Format("open|%s|%s|%d%s", title, message, range, cancellable ? "|cancel" : "").ToStdString());
}

bool RecordingArchiveUi::update(int value, const wxString*) {
    progressSteps.push_back("update " + std::to_string(value));
    return true;
}

void RecordingArchiveUi::close() { progressSteps.push_back("close"); }

void writeArchive(const std::string& path, const ArchiveEntries& entries, bool compress) {
    wxFileOutputStream out(path);
    wxZipOutputStream zip(out, compress ? -1 : 0);
    for (const auto& [name, content] : entries) {
        // An rfind from position 0 matches only at the start, so this is a prefix test; the prefix
        // is cut from the stored name.
        const bool link = name.rfind(kLinkEntryPrefix, 0) == 0;
        auto* entry = new wxZipEntry;
        // Stored as given, also on Windows, where a native name loses its drive and backslashes.
        entry->SetName(wxString::FromUTF8(name.c_str() + (link ? std::strlen(kLinkEntryPrefix) : 0)), wxPATH_UNIX);
        entry->SetMethod(compress ? wxZIP_METHOD_DEFLATE : wxZIP_METHOD_STORE);
        if (link) {
            // A symbolic link as Unix zip tools store it: its target as content.
            entry->SetSystemMadeBy(wxZIP_SYSTEM_UNIX);
            // This is the Unix mode of a symbolic link with all permissions, placed in the upper
            // 16 bits where Unix zip readers look for it.
            entry->SetExternalAttributes(static_cast<wxUint32>(0120777) << 16);
        }
        zip.PutNextEntry(entry);
        zip.Write(content.data(), content.size());
        zip.CloseEntry();
    }
    // Close writes the central directory; without it the archive cannot be read.
    zip.Close();
}

ArchiveEntries readArchive(const std::string& path) {
    ArchiveEntries entries;
    wxFileInputStream in(path);
    wxZipInputStream zip(in);
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry())) {
        std::string content;
        char buffer[4096];
        // Reads until the entry's data is exhausted, appending LastRead bytes because the last
        // read is usually partial.
        while (zip.IsOk()) {
            zip.Read(buffer, sizeof buffer);
            content.append(buffer, zip.LastRead());
        }
        entries.emplace_back(e->GetInternalName().ToStdString(), content);
    }
    return entries;
}

std::vector<std::string> entryNames(const ArchiveEntries& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (!item.is_directory()) files.push_back(fs::relative(item.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace velyra::test
