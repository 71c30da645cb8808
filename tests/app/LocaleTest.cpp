#include <gtest/gtest.h>

#include <wx/intl.h>
#include <wx/log.h>

#include <cstdlib>

namespace velyra {
namespace {

class CountingLog : public wxLog {
public:
    int count = 0;
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

// A language whose system locale is not installed still gets its texts, and
// nothing reaches the log (which would be a warning box before the window).
TEST(Locale, MissingSystemLocaleStillTranslatesQuietly) {
    const char* previous = std::getenv("LOCPATH");
    ::setenv("LOCPATH", "/nonexistent-locales", 1);
    auto* log = new CountingLog;
    wxLog* previousLog = wxLog::SetActiveTarget(log);
    {
        wxLocale locale;
        bool initialised = true;
        {
            wxLogNull quiet;
            initialised = locale.Init(wxLANGUAGE_FRENCH, wxLOCALE_LOAD_DEFAULT);
        }
        EXPECT_FALSE(initialised) << "the system locale was found after all";
        wxLocale::AddCatalogLookupPathPrefix(VELYRA_RUN_DIR "/Languages");
        locale.AddCatalog("vlrmsgs");
        EXPECT_EQ("fr", locale.GetCanonicalName().Left(2));
        EXPECT_NE("Welcome to Velyra", wxGetTranslation("Welcome to Velyra"));
        EXPECT_NE("Exit Velyra", wxGetTranslation("Exit Velyra"));
    }
    wxLog::FlushActive();
    EXPECT_EQ(0, log->count);
    delete wxLog::SetActiveTarget(previousLog);
    if (previous) ::setenv("LOCPATH", previous, 1);
    else ::unsetenv("LOCPATH");
}

} // namespace
} // namespace velyra
