#pragma once

#include "wxUtility/ProgressReporter.h"

#include <algorithm>
#include <vector>

namespace velyra::test {

// Records what core code shows through its progress seam; can answer
// "cancelled" at a chosen update.
class ProgressRecorder : public ProgressReporter {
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
        return cancelAt < 0 || static_cast<int>(values.size()) < cancelAt;
    }
    void close() override { ++closed; }

    int maxValue() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }

    wxString title, message;
    int range = -1;
    bool cancellable = false;
    int opened = 0, closed = 0;
    int cancelAt = -1; // the update that answers "cancelled", counting from 1
    std::vector<int> values;
};

} // namespace velyra::test
