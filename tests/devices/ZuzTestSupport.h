#pragma once

// Recorders for the seams the ZUZ link and the ZUZ source report through.

#include "devices/WaitNotifier.h"
#include "support/ShippedCatalogue.h"
#include "support/TestLog.h"
#include "events/EventCatalogue.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/log.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velyra::zuztest {

using test::codeOf;
using LogCapture = test::LogLines;
using test::shippedCatalogue;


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
