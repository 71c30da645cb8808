#include "app/ProgramLog.h"

#include <wx/datetime.h>

namespace velyra {

void ProgramLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) {
    if (!file_) return;
    const char* prefix = nullptr;
    switch (level) {
    case wxLOG_FatalError: prefix = "Fatal error: "; break;
    case wxLOG_Error: prefix = "Error: "; break;
    case wxLOG_Warning: prefix = "Warning: "; break;
    case wxLOG_Message:
    case wxLOG_Status: prefix = ""; break;
    case wxLOG_Info:
        if (!GetVerbose()) return;
        prefix = "Info: ";
        break;
    default: return; // debug and trace output is not the program log's business
    }

    wxString text = msg;
    while (text.EndsWith("\n") || text.EndsWith("\r")) text.RemoveLast();
    text.Replace("\r\n", "\\n");
    text.Replace("\n", "\\n");
    text.Replace("\r", "\\n");

    // A full date: service staff compare these lines with device clocks.
    wxString line = wxDateTime(wxLongLong(info.timestampMS)).Format("%Y-%m-%d %H:%M:%S.%l ");
    line << prefix << text << '\n';
    const wxScopedCharBuffer utf8 = line.utf8_str();
    std::fwrite(utf8.data(), 1, utf8.length(), file_);
    std::fflush(file_);
}

} // namespace velyra
