#pragma once

#include <wx/string.h>

#include <set>
#include <string>

namespace velyra {

// The names of the entries a zip archive stores as symbolic links (Unix
// file type in the central directory's external attributes). The toolkit's
// zip reader reports such entries as plain files, so the directory is read
// here: bounded by the file's size, with every offset checked. Empty when
// the archive has none or its directory cannot be found.
std::set<std::string> FindZipLinkEntries(const wxString& archivePath);

} // namespace velyra
