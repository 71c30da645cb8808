#pragma once

// Recorders for the seams the ZUZ link and the ZUZ source report through.

#include "devices/WaitNotifier.h"
#include "support/ProgressRecorder.h"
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


using RecordingProgress = test::ProgressRecorder;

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
