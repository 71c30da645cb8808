#pragma once

// Recorders for the seams the ZUZ link and the ZUZ source report through.

#include "devices/WaitNotifier.h"
#include "events/EventCatalogue.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/log.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velyra::zuztest {

inline const EventCatalogue& shippedCatalogue() {
    static const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return catalogue;
}

inline int codeOf(const char* mnemonic) {
    const EventCodeEntry* e = shippedCatalogue().findMnemonic(mnemonic);
    return e ? e->code() : -1;
}

// The log lines written while it lives, with their levels.
class LogCapture : public wxLog {
public:
    LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    bool has(wxLogLevel level, const std::string& text) const {
        return std::find(lines.begin(), lines.end(), std::make_pair(level, text)) != lines.end();
    }
    int count(wxLogLevel level) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == level; }));
    }

    std::vector<std::pair<wxLogLevel, std::string>> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        lines.emplace_back(level, std::string(msg.utf8_str()));
    }

private:
    wxLog* previous_;
};

class RecordingProgress : public ProgressReporter {
public:
    void open(const wxString& t, const wxString& m, int r, bool c) override {
        title = t;
        message = m;
        range = r;
        cancellable = c;
        ++opened;
    }
    bool update(int value, const wxString*) override {
        values.push_back(value);
        return true;
    }
    void close() override { ++closed; }

    int maxValue() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }

    wxString title, message;
    int range = -1;
    bool cancellable = true;
    int opened = 0, closed = 0;
    std::vector<int> values;
};

class RecordingWaits : public WaitNotifier {
public:
    void yield() override { ++yields; }
    std::unique_ptr<BusyNotice> showBusy(const wxString& message) override {
        notices.push_back(std::string(message.utf8_str()));
        return std::make_unique<BusyNotice>();
    }

    int yields = 0;
    std::vector<std::string> notices;
};

} // namespace velyra::zuztest
