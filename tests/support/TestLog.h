#pragma once

#include <wx/log.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velyra::test {

// The log lines written while it lives, with their levels (information
// included); the previous target and level come back afterwards.
class LogLines : public wxLog {
public:
    LogLines() : previous_(wxLog::SetActiveTarget(this)), level_(wxLog::GetLogLevel()) {
        wxLog::SetLogLevel(wxLOG_Info);
    }
    ~LogLines() override {
        wxLog::SetActiveTarget(previous_);
        wxLog::SetLogLevel(level_);
    }

    bool has(wxLogLevel level, const std::string& text) const {
        return std::find(lines.begin(), lines.end(), std::make_pair(level, text)) != lines.end();
    }
    int count(wxLogLevel level) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == level; }));
    }
    std::vector<std::string> at(wxLogLevel level) const {
        std::vector<std::string> texts;
        for (const auto& l : lines)
            if (l.first == level) texts.push_back(l.second);
        return texts;
    }

    std::vector<std::pair<wxLogLevel, std::string>> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        lines.emplace_back(level, std::string(msg.utf8_str()));
    }

private:
    wxLog* previous_;
    wxLogLevel level_;
};

} // namespace velyra::test
