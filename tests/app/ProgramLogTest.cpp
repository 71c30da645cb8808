#include "app/ProgramLog.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/tokenzr.h>

namespace velyra {
namespace {

std::vector<wxString> lines(const std::string& text) {
    const wxArrayString parts = wxSplit(wxString::FromUTF8(text.c_str()), '\n', '\0');
    return std::vector<wxString>(parts.begin(), parts.end());
}

TEST(ProgramLog, WritesOneFlushedLinePerMessage) {
    test::TempWorkDir dir;
    FILE* file = std::fopen("logFile.txt", "w");
    ASSERT_NE(nullptr, file);
    wxLog* previous = wxLog::SetActiveTarget(new ProgramLog(file));

    wxLogError("Device fault!");
    // Read while the file is still open: every line must already be on disk.
    std::vector<wxString> seen = lines(dir.read("logFile.txt"));
    ASSERT_EQ(2u, seen.size()); // the line and what follows its line end
    EXPECT_TRUE(seen[0].EndsWith("Error: Device fault!")) << seen[0];

    wxLogWarning("The test timed out. If you are sure you pressed the\nkey it is possible that there is a fault with your device.");
    wxLogMessage("Read %d codes from config file\n", 3);
    wxLogInfo("not verbose, not written");
    seen = lines(dir.read("logFile.txt"));

    delete wxLog::SetActiveTarget(previous);
    std::fclose(file);

    ASSERT_EQ(4u, seen.size());
    EXPECT_TRUE(seen[1].EndsWith("Warning: The test timed out. If you are sure you pressed the\\nkey it is "
                                 "possible that there is a fault with your device."))
        << seen[1];
    EXPECT_TRUE(seen[2].EndsWith(" Read 3 codes from config file")) << seen[2];
    EXPECT_TRUE(seen[3].empty());
}

} // namespace
} // namespace velyra
