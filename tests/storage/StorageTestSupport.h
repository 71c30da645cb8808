#pragma once

#include "storage/ArchiveUserInterface.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/log.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

namespace velyra {
class RecordsIndex;
}

namespace velyra::test {

// The index's types and records in order: "Subject=3 Ward=0 | k1:Subject0001 k3:Subject0003".
std::string describe(const RecordsIndex& index);

// Collects log lines as "E text" / "W text" / "M text" for one test.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool has(const std::string& line) const;

private:
    class Target;
    Target* target_;
    wxLog* previous_;
};

// Makes a folder (created if needed) the working directory until destroyed.
class InDir {
public:
    explicit InDir(const std::string& path);
    ~InDir();
    InDir(const InDir&) = delete;
    InDir& operator=(const InDir&) = delete;

private:
    std::string previous_;
};

// Answers the archiver's dialogs from prepared values and records everything
// shown, progress included, as text.
class RecordingArchiveUi : public ArchiveUserInterface, public ProgressReporter {
public:
    struct Box {
        std::string text, caption;
        Icon icon;
        bool operator==(const Box& o) const { return text == o.text && caption == o.caption && icon == o.icon; }
    };

    wxString saveAnswer, openAnswer;
    std::vector<std::string> dialogs; // "save|message|default|filter", "open|message|filter"
    std::vector<Box> boxes;
    std::vector<std::string> progressSteps; // "open|title|message|range", "update n", "close"

    wxString chooseSaveFile(const wxString& message, const wxString& defaultName, const wxString& filter) override;
    wxString chooseOpenFile(const wxString& message, const wxString& filter) override;
    void showMessage(const wxString& text, const wxString& caption, Icon icon) override;
    ProgressReporter& progress() override { return *this; }

    void open(const wxString& title, const wxString& message, int range, bool cancellable) override;
    bool update(int value, const wxString* message) override;
    void close() override;
};

// Archives built and read in tests; entries are (name, content) in order.
using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;
// Stored entries (no compression) unless compress is set, so tests can damage data in place.
// A name starting with kLinkEntryPrefix is stored as a symbolic link to its content.
inline constexpr char kLinkEntryPrefix[] = "link:";
void writeArchive(const std::string& path, const ArchiveEntries& entries, bool compress = false);
ArchiveEntries readArchive(const std::string& path);
std::vector<std::string> entryNames(const ArchiveEntries& entries);

// Every file below a folder, as paths relative to it, sorted.
std::vector<std::string> filesBelow(const std::string& folder);

} // namespace velyra::test
