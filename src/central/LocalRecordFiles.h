#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <wx/string.h>

#include <vector>

namespace velyra::central {

// The repository files of a saved record on this workstation, as the shared
// repository moves them.
class LocalRecordFiles {
public:
    // The kinds in the order they are sent.
    static const std::vector<std::string>& extensions();

    // Reads the record's header where the signal library finds it and the
    // files of the same name beside it, with their SHA-256. NotFound without a
    // header; LocalFailure when a file that exists cannot be read.
    static Status read(const wxString& key, std::vector<SharedRecordFile>& files);
    // The same for an upload: a record that does not load as a saved record
    // must (which nobody could pull) is refused.
    static Status readForUpload(const wxString& key, std::vector<SharedRecordFile>& files);

    // True when both sets hold the same kinds with the same digests.
    static bool sameContent(const std::vector<SharedRecordFile>& a, const std::vector<SharedRecordFile>& b);
};

} // namespace velyra::central
