#include "storage/RecordStaging.h"

#include "storage/NewFile.h"
#include "storage/RecordCheck.h"
#include "storage/RecordsIndex.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <map>

namespace velyra {
namespace {

const char kRepository[] = "Repository";
const char kStagingMark[] = ".saving-";
// No record key holds a '-': this folder is never taken for one record's.
const char kBatchFolder[] = "records-import";

wxString inRepository(const wxString& name) { return wxString(kRepository) + wxFILE_SEP_PATH + name; }

std::vector<wxString> filesIn(const wxString& folder) {
    std::vector<wxString> names;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened()) return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    return names;
}

void removeFolder(const wxString& folder) {
    wxLogNull quiet;
    for (const wxString& name : filesIn(folder)) wxRemoveFile(folder + wxFILE_SEP_PATH + name);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

bool ensureRepository() {
    if (wxDirExists(kRepository)) return true;
    wxLogNull quiet;
    return MakePrivateFolder(kRepository);
}

// A fresh staging folder of this process: what an earlier attempt of this
// very process left there is removed first.
bool makeStagingFolder(const wxString& owner, wxString& folder) {
    folder = inRepository(owner + kStagingMark + wxString::Format("%lu", wxGetProcessId()));
    if (!ensureRepository()) return false;
    removeFolder(folder);
    wxLogNull quiet;
    return MakePrivateFolder(folder);
}

// Moves the staged file into "Repository" unless a file of that name is there.
bool moveIntoRepository(const wxString& folder, const wxString& name, const wxString& target) {
    wxLogNull quiet;
    return !wxFileName::Exists(target) && wxRenameFile(folder + wxFILE_SEP_PATH + name, target, false);
}

// The staged files of one record of an interrupted save or import: moved
// into place when the index holds the record, left to be removed otherwise.
void settleStagedRecord(const RecordsIndex& index, const wxString& key, const wxString& folder,
                        const std::vector<wxString>& files) {
    if (index.FindRecord(key) >= 0) {
        int moved = 0;
        for (const wxString& file : files)
            if (moveIntoRepository(folder, file, inRepository(file))) ++moved;
        wxLogMessage("%s", "Completed the interrupted save of record " + key + " (" + wxString::Format("%d", moved) +
                               " files moved into the repository)");
    } else {
        wxLogWarning("%s", "Removed the unfinished save of record " + key + ": it never entered the records index");
    }
}

} // namespace

RecordStaging::RecordStaging(const wxString& key) : key_(key) { ready_ = makeStagingFolder(key, folder_); }

RecordStaging::~RecordStaging() {
    if (ready_) removeFolder(folder_);
}

wxString RecordStaging::path(const wxString& fileName) const { return folder_ + wxFILE_SEP_PATH + fileName; }

bool RecordStaging::commit(std::vector<wxString>* moved) {
    if (!ready_) return false;
    wxLogNull quiet;
    for (const wxString& name : filesIn(folder_)) {
        const wxString target = inRepository(name);
        if (!moveIntoRepository(folder_, name, target)) return false;
        if (moved) moved->push_back(target);
    }
    return true;
}

BatchStaging::BatchStaging() { ready_ = makeStagingFolder(kBatchFolder, folder_); }

BatchStaging::~BatchStaging() {
    if (ready_) removeFolder(folder_);
}

wxString BatchStaging::path(const wxString& fileName) const { return folder_ + wxFILE_SEP_PATH + fileName; }

bool BatchStaging::commit(const std::vector<wxString>& fileNames, std::vector<wxString>* moved) {
    if (!ready_) return false;
    for (const wxString& name : fileNames) {
        const wxString target = inRepository(name);
        if (!moveIntoRepository(folder_, name, target)) return false;
        if (moved) moved->push_back(target);
    }
    return true;
}

void BatchStaging::discard(const std::vector<wxString>& fileNames) {
    wxLogNull quiet;
    for (const wxString& name : fileNames)
        if (wxFileName::Exists(path(name), wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) wxRemoveFile(path(name));
}

std::vector<wxString> ExistingRecordFiles(const wxString& key) {
    std::vector<wxString> found;
    for (const char* extension : {"header", "dat", "evt", "au", "spk"}) {
        const wxString file = inRepository(key + "." + extension);
        if (wxFileName::Exists(file)) found.push_back(file);
    }
    return found;
}

std::set<wxString> KeysBeingStaged() {
    std::set<wxString> keys;
    if (!wxDirExists(kRepository)) return keys;
    wxLogNull quiet;
    wxDir dir(kRepository);
    if (!dir.IsOpened()) return keys;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString("*") + kStagingMark + "*", wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        keys.insert(name.Left(name.rfind(kStagingMark)));
    return keys;
}

void RecoverInterruptedSaves(const RecordsIndex& index, const wxString& onlyKey) {
    if (!wxDirExists(kRepository) || !index.RecordsReadable()) return;
    std::vector<wxString> folders;
    {
        wxLogNull quiet;
        wxDir dir(kRepository);
        if (!dir.IsOpened()) return;
        wxString name;
        const wxString pattern = (onlyKey.empty() ? wxString("*") : onlyKey) + kStagingMark + "*";
        for (bool more = dir.GetFirst(&name, pattern, wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
            folders.push_back(name);
    }
    for (const wxString& name : folders) {
        const size_t mark = name.rfind(kStagingMark);
        const wxString key = name.Left(mark);
        unsigned long pid = 0;
        if (!name.Mid(mark + wxStrlen(kStagingMark)).ToULong(&pid)) continue;
        // Another program instance may be saving this very moment.
        if (pid != wxGetProcessId() && wxProcess::Exists(static_cast<int>(pid))) continue;
        const wxString folder = inRepository(name);
        // A record's own folder holds its files alone; a batch's, those of
        // several records, each file named after its record.
        std::map<wxString, std::vector<wxString>> filesOf;
        if (IsRecordKey(key)) {
            filesOf[key] = filesIn(folder);
        } else {
            for (const wxString& file : filesIn(folder)) filesOf[file.BeforeFirst('.')].push_back(file);
        }
        for (const auto& [owner, files] : filesOf) settleStagedRecord(index, owner, folder, files);
        removeFolder(folder);
    }
}

} // namespace velyra
