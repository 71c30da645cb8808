#pragma once

#include <wx/filefn.h>
#include <wx/string.h>

namespace velyra::test {

// A path the test writes with "/" as the program builds it, with the
// system's own separator ("\" on Windows).
inline wxString nativePath(wxString path) {
    path.Replace("/", wxString(wxFILE_SEP_PATH));
    return path;
}

} // namespace velyra::test
