/*
 * Gathers a saved record's files from the local repository so they can be sent to the shared one
 * or compared with it. read finds the header, tries each kind from extensions() beside it, skips
 * the absent ones and hashes each file it reads. readForUpload adds a check that the record loads,
 * and sameContent compares two such sets by kind and digest.
 */
#include "central/LocalRecordFiles.h"

#include "security/Sha256.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordCheck.h"
#include "storage/RecordEntry.h"

#include <wx/filename.h>

#include <algorithm>
#include <map>

namespace velyra::central {

namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

} // namespace

const std::vector<std::string>& LocalRecordFiles::extensions() {
    // Files are read and sent in this order; a kind that is missing on disk is skipped, so a set
    // can hold fewer than four.
    static const std::vector<std::string> kinds = {"dat", "evt", "au", "header"};
    return kinds;
}

Status LocalRecordFiles::read(const wxString& key, std::vector<SharedRecordFile>& files) {
    files.clear();
    const wxString header = RecordArchiver::FindHeaderOnDatabasePath(key);
    if (header.empty())
        return Status::of(Outcome::NotFound, utf8(key) + ": no header file of this record in the repository");
    for (const std::string& extension : extensions()) {
        // Only the extension is swapped, e.g. dir/name.header gives dir/name.dat, dir/name.evt,
        // dir/name.au and the header itself.
        wxFileName path(header);
        path.SetExt(wxString::FromUTF8(extension.c_str()));
        if (!path.FileExists()) continue;
        SharedRecordFile file;
        file.extension = extension;
        if (!readWholeFile(path.GetFullPath(), file.content))
            return Status::of(Outcome::LocalFailure, "cannot read " + utf8(path.GetFullPath()));
        // Stored with each file so that sameContent can compare sets without their contents.
        file.sha256 = Sha256Digest(file.content);
        files.push_back(std::move(file));
    }
    return Status::success();
}

Status LocalRecordFiles::readForUpload(const wxString& key, std::vector<SharedRecordFile>& files) {
    const Status status = read(key, files);
    if (!status.ok()) return status;
    wxString why;
    const wxFileName header(RecordArchiver::FindHeaderOnDatabasePath(key));
    if (!CheckRecordLoads(header.GetPath(), key, why)) {
        // The files already read are dropped, so a refused record leaves nothing in the vector
        // that could be sent.
        files.clear();
        return Status::of(Outcome::Refused, utf8(key) + ": the record does not load (" + utf8(why) +
                                                "); it was not uploaded");
    }
    return Status::success();
}

bool LocalRecordFiles::sameContent(const std::vector<SharedRecordFile>& a, const std::vector<SharedRecordFile>& b) {
    std::map<std::string, std::string> digests;
    for (const SharedRecordFile& file : a) digests[file.extension] = file.sha256;
    // A kind that appears twice in a makes the map smaller than a, which counts as different; once
    // the sizes agree, each kind of b found with the same digest means the sets match.
    if (digests.size() != a.size() || a.size() != b.size()) return false;
    for (const SharedRecordFile& file : b) {
        const auto found = digests.find(file.extension);
        if (found == digests.end() || found->second != file.sha256) return false;
    }
    return true;
}

} // namespace velyra::central
