#pragma once

#include <wx/log.h>

#include <cstdio>

namespace velyra {

// The program log: every error, warning and message as one line with a time
// stamp and level prefix, flushed at once so nothing is lost on a crash.
// Line breaks inside a message are written as "\n" to keep it on one line.
// Info-level messages are written only when the log is verbose.
class ProgramLog : public wxLog {
public:
    explicit ProgramLog(FILE* file) : file_(file) {}

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    FILE* file_; // not owned
};

} // namespace velyra
