#include "cli/ZuzTests.h"

#include "cli/Confirmation.h"

#include "devices/zuz/DiagnosticTestRun.h"
#include "devices/zuz/DiagnosticTests.h"
#include "devices/zuz/PadLink.h"
#include "devices/zuz/PadProtocol.h"

#include <wx/utils.h>

#include <iostream>
#include <string>
#include <vector>

namespace velyra::cli {
namespace {

std::string text(const wxString& s) { return std::string(s.utf8_str()); }

// Line breaks of the window's texts become blanks: one result a line.
std::string oneLine(const wxString& s) {
    std::string line = text(s);
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

// The key tests wait for someone to press the ZUZ's keys.
bool needsSomeone(const DiagnosticTest& test) {
    return test.number == zuz::kShockKeyTest || test.number == zuz::kOnOffKeyTest;
}

// The window's status bar, boxes and questions on the console: the outcome
// (status field 0) and the boxes' results on standard output, the rest on
// standard error.
class ConsoleTestView : public DiagnosticTestView {
public:
    explicit ConsoleTestView(bool yes) : yes_(yes) {}

    const wxString& outcome() const { return outcome_; }
    void setImage(int) override {}
    void setStatus(const wxString& status, int field) override {
        if (field == 0) outcome_ = status;
        else if (!status.empty() && status != lastDetail_) std::cerr << "velyra-cli: " << oneLine(status) << '\n';
        if (field != 0) lastDetail_ = status;
    }
    void pause(int milliseconds) override { wxMilliSleep(milliseconds); }
    bool confirm(const wxString& message, const wxString& caption) override {
        return yes_ || confirmOnTerminal(text(caption) + ": " + oneLine(message));
    }
    void showBox(const wxString& message, const wxString& caption, long) override {
        std::cout << "message\t" << text(caption) << '\t' << oneLine(message) << '\n';
    }
    void showCommunicationsError() override {
        std::cerr << "Communications Error: There was a problem communicating with the device. "
                     "Try re-making the connection and try again\n";
    }

private:
    bool yes_;
    wxString outcome_, lastDetail_;
};

} // namespace

int listTests() {
    const std::vector<DiagnosticTest> tests = makeDiagnosticTests();
    for (std::size_t i = 0; i < tests.size(); ++i)
        std::cout << i + 1 << '\t' << text(tests[i].name) << '\t' << text(tests[i].description) << '\t'
                  << (needsSomeone(tests[i]) ? "human" : "none") << '\n';
    return kOk;
}

int checkTestPosition(const std::string& position) {
    const std::vector<DiagnosticTest> tests = makeDiagnosticTests();
    // Numbered from 1, as the incidents are.
    if (position == "0") throw UsageError("POSITION counts from 1");
    const long long index = parseNumber(position, "POSITION", 1, static_cast<long long>(tests.size())) - 1;
    const DiagnosticTest& test = tests[static_cast<std::size_t>(index)];
    if (needsSomeone(test))
        return -fail(kRefused, text(test.name) + " needs someone at the ZUZ to press the key while it runs: "
                                   "run it from the program's diagnostics page");
    return static_cast<int>(index);
}

int runTest(PadLink& link, int position, bool yes) {
    const DiagnosticTest test = makeDiagnosticTests()[static_cast<std::size_t>(position)];
    std::cout << "test\t" << position + 1 << '\t' << text(test.name) << '\n';
    ConsoleTestView view(yes);
    int result = 0;
    {
        DiagnosticTestRun run(link, view);
        result = run.start(test);
    }
    std::cout << "outcome\t" << oneLine(view.outcome()) << '\n';
    switch (result) {
    case zuz::kOk:
    case DiagnosticTestRun::kChargeReported:
    case DiagnosticTestRun::kNoBatteryInserted:
    case DiagnosticTestRun::kBatteryEmpty: return kOk; // the test reached its verdict
    case DiagnosticTestRun::kChargeAborted: return kRefused;
    default: return kUnreachable; // no answer, a device fault or a time-out
    }
}

} // namespace velyra::cli
