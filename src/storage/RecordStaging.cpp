#include "storage/RecordStaging.h"

#include "storage/RecordsIndex.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

namespace velyra {
namespace {

const char kRepository[] = "Repository";
const char kStagingMark[] = ".saving-";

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
    return wxMkdir(kRepository, 0777);
}

} // namespace

RecordStaging::RecordStaging(const wxString& key) : key_(key) {
    folder_ = inRepository(key + kStagingMark + wxString::Format("%lu", wxGetProcessId()));
    if (!ensureRepository()) return;
    removeFolder(folder_); // an earlier attempt of this very process
    wxLogNull quiet;
    ready_ = wxMkdir(folder_, 0777);
}

RecordStaging::~RecordStaging() {
    if (ready_) removeFolder(folder_);
}

wxString RecordStaging::path(const wxString& fileName) const { return folder_ + wxFILE_SEP_PATH + fileName; }

bool RecordStaging::commit(std::vector<wxString>* moved) {
    if (!ready_) return false;
    wxLogNull quiet;
    for (const wxString& name : filesIn(folder_)) {
        const wxString target = inRepository(name);
        if (wxFileName::Exists(target) || !wxRenameFile(path(name), target, false)) return false;
        if (moved) moved->push_back(target);
    }
    return true;
}

std::vector<wxString> ExistingRecordFiles(const wxString& key) {
    std::vector<wxString> found;
    for (const char* extension : {"header", "dat", "evt", "au", "spk"}) {
        const wxString file = inRepository(key + "." + extension);
        if (wxFileName::Exists(file)) found.push_back(file);
    }
    return found;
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
        if (index.FindRecord(key) >= 0) {
            int moved = 0;
            for (const wxString& file : filesIn(folder)) {
                const wxString target = inRepository(file);
                wxLogNull quiet;
                if (!wxFileName::Exists(target) && wxRenameFile(folder + wxFILE_SEP_PATH + file, target, false))
                    ++moved;
            }
            wxLogMessage("%s", "Completed the interrupted save of record " + key + " (" +
                                   wxString::Format("%d", moved) + " files moved into the repository)");
        } else {
            wxLogWarning("%s", "Removed the unfinished save of record " + key + ": it never entered the records index");
        }
        removeFolder(folder);
    }
}

} // namespace velyra
