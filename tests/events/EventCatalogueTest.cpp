/*
 * Exercises how EventCatalogue reads tab-separated catalogue text: which lines become entries, how
 * the ten columns are read, where the revision comes from, how lookups pick a match and how 8-bit
 * text becomes UTF-8. Most tests write text into a fresh temporary folder through loadText and
 * check the resulting entries. One test loads the catalogue in the data folder and checks the
 * mnemonics and code relations the program looks up.
 */
#include "events/EventCatalogue.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <functional>

namespace velyra {
namespace {

using Kind = EventCodeEntry::Kind;
using Param = EventCodeEntry::ParamKind;
using Tri = EventCodeEntry::TriState;

// The file is always named zeloptions.conf, which has no language prefix, so 8-bit text in these
// cases is read as Windows-1252.
EventCatalogue loadText(const test::TempWorkDir& dir, const std::string& text) {
    dir.write("zeloptions.conf", text);
    return EventCatalogue(dir.path() + "/zeloptions.conf");
}

struct EntryCase {
    const char* name;
    std::string text;
    int index; // entry checked
    std::function<void(const EventCodeEntry&)> check;
};

TEST(EventCatalogue, ParsesEntryColumnsByTheFileRules) {
    const EntryCase cases[] = {
        {"single tabs", "event\t7\tEV_SYS_SHOCK\t-\ttrue\ttrue\tShock delivered\tShock\ttrue\t10\n", 0,
         [](const EventCodeEntry& e) {
             // Columns run kind, code, mnemonic, parameter, column 5, listed, text, short text,
             // column 9 and style; a "-" parameter gives Param::None and the table name "ERROR".
             EXPECT_EQ(Kind::Event, e.kind());
             EXPECT_EQ(7, e.code());
             EXPECT_EQ("EV_SYS_SHOCK", e.mnemonic());
             EXPECT_EQ(Param::None, e.paramKind());
             EXPECT_EQ("ERROR", e.tableName());
             EXPECT_TRUE(e.column5());
             EXPECT_TRUE(e.listed());
             EXPECT_EQ("Shock delivered", e.text());
             EXPECT_EQ("Shock", e.shortText());
             EXPECT_EQ(Tri::Yes, e.column9());
             EXPECT_EQ(10, e.style());
         }},
        {"runs of tabs and edge tabs", "\t\tevent\t\t7\t\tEV_SYS_SHOCK\t\t-\t\ttrue\t\ttrue\t\tShock delivered\t\tShock\t\ttrue\t\t10\t\t\n", 0,
         [](const EventCodeEntry& e) {
             // Runs of tabs count as one separator and tabs at either end are ignored, so the same
             // ten fields come out.
             EXPECT_EQ(7, e.code());
             EXPECT_EQ("Shock delivered", e.text());
             EXPECT_EQ(10, e.style());
         }},
        {"quotes stripped; an unclosed quote loses the last character",
         "event\t1\t\"EV_A\"\t-\tx\t\"true\"\t\"Two words\"\t\"Short\t-\t0\n", 0,
         [](const EventCodeEntry& e) {
             // Surrounding quotes are removed; "\"Short" has no closing quote yet still loses its
             // last character, leaving "Shor"; a column 9 of "-" gives Unset.
             EXPECT_EQ("EV_A", e.mnemonic());
             EXPECT_TRUE(e.listed());
             EXPECT_EQ("Two words", e.text());
             EXPECT_EQ("Shor", e.shortText());
             EXPECT_EQ(Tri::Unset, e.column9());
         }},
        {"first unparsable code and style take 999", "event\tx\tEV_A\ti\tno\tno\tA\t-\tno\ty\n", 0,
         [](const EventCodeEntry& e) {
             // With no earlier entry to borrow from, the unparsable code "x" and style "y" both
             // become 999; "i" means Int, a short text of "-" reads as empty and "no" in column 9
             // gives No.
             EXPECT_EQ(999, e.code());
             EXPECT_EQ(999, e.style());
             EXPECT_EQ(Param::Int, e.paramKind());
             EXPECT_EQ("", e.shortText());
             EXPECT_EQ(Tri::No, e.column9());
         }},
        {"later unparsable code takes the last parsed one, not a skipped line's",
         "event\t12\tEV_A\tb\tno\tno\tA\t-\tno\t3\nevent\t40\tshort\tline\nevent\t12x\tEV_B\tl\tno\tno\tB\t-\tno\t\"4\"\n", 1,
         [](const EventCodeEntry& e) {
             // The four-field line is skipped, so its 40 is never used; "12x" takes 12 from the
             // first kept entry, and the quoted "4" fails to parse, taking 3 from it.
             EXPECT_EQ("EV_B", e.mnemonic());
             EXPECT_EQ(12, e.code());
             EXPECT_EQ(3, e.style()); // column 10 is not unquoted
             EXPECT_EQ(Param::Long, e.paramKind());
         }},
        {"numbers allow leading blanks and a sign", "event\t +5\tEV_A\t-\tno\tno\tA\t-\tno\t 6\n", 0,
         [](const EventCodeEntry& e) {
             EXPECT_EQ(5, e.code());
             EXPECT_EQ(6, e.style());
         }},
        {"table parameter names the table", "event\t20\tEV_ALGO_CHANGE\talgo\tno\ttrue\tAlgorithm\t-\tno\t5\n", 0,
         [](const EventCodeEntry& e) {
             // A word such as "algo" in column 4 makes the parameter a table and becomes the table
             // name.
             EXPECT_EQ(Param::Table, e.paramKind());
             EXPECT_EQ("algo", e.tableName());
         }},
        {"sub-code line takes its table from column 1", "algo\t3\tAL_SHOCK\t-\tno\tno\tShock advised\t-\tno\t0\n", 0,
         [](const EventCodeEntry& e) {
             // A first column other than "event", here "algo", makes a sub-code line whose table
             // is that column unless column 4 names another.
             EXPECT_EQ(Kind::SubCode, e.kind());
             EXPECT_EQ("algo", e.tableName());
         }},
        {"a table in column 4 wins on a sub-code line", "algo\t3\tAL_X\tother\tno\tno\tX\t-\tno\t0\n", 0,
         [](const EventCodeEntry& e) {
             EXPECT_EQ(Kind::SubCode, e.kind());
             EXPECT_EQ("other", e.tableName());
         }},
        {"keywords are case-sensitive", "Event\t3\tEV_X\tI\tTrue\tTRUE\tX\t-\tTRUE\t0\n", 0,
         [](const EventCodeEntry& e) {
             // "Event", "I", "True" and "TRUE" match no keyword, so the line is a sub-code, "I"
             // names a table, and both flags and column 9 read as false or No.
             EXPECT_EQ(Kind::SubCode, e.kind());
             EXPECT_EQ(Param::Table, e.paramKind());
             EXPECT_EQ("I", e.tableName());
             EXPECT_FALSE(e.column5());
             EXPECT_FALSE(e.listed());
             EXPECT_EQ(Tri::No, e.column9());
         }},
        {"CR and CR LF line ends", "# c\r\nevent\t1\tEV_A\t-\tno\tno\tA\t-\tno\t0\revent\t2\tEV_B\t-\tno\tno\tB\t-\tno\t0", 1,
         [](const EventCodeEntry& e) { EXPECT_EQ("EV_B", e.mnemonic()); }},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        const EventCatalogue catalogue = loadText(dir, c.text);
        ASSERT_TRUE(catalogue.isLoaded());
        ASSERT_GT(catalogue.entryCount(), c.index);
        c.check(catalogue.entries()[c.index]);
    }
}

// Only lines with exactly ten fields become entries; the nine- and eleven-field lines and the
// empty line are dropped without stopping the load.
TEST(EventCatalogue, KeepsOnlyTenFieldLines) {
    test::TempWorkDir dir;
    const EventCatalogue catalogue = loadText(dir,
        "event\t1\tNINE\t-\tno\tno\tA\t-\tno\n"
        "event\t2\tELEVEN\t-\tno\tno\tA\t-\tno\t0\textra\n"
        "\n"
        "event\t3\tEV_GOOD\t-\tno\tno\tGood\t-\tno\t0\n");
    ASSERT_EQ(1, catalogue.entryCount());
    EXPECT_EQ("EV_GOOD", catalogue.entries()[0].mnemonic());
    EXPECT_EQ(3, catalogue.entries()[0].code());
}

TEST(EventCatalogue, ReadsTheRevisionOnlyFromTheFirstFourLines) {
    struct Case { const char* name; std::string text; const char* revision; };
    // The revision comes from a line of '#', a tab and "$Revision: ... $" among the first four
    // lines, blank lines counting toward the four; otherwise it is "Unknown".
    const Case cases[] = {
        {"line 2", "# head\n#\t$Revision: 1.12 $\n", "1.12"},
        {"line 4 after blanks", "\n\n# c\n#\t$Revision: 2.0 $\n", "2.0"},
        {"fifth line", "#\n#\n#\n#\n#\t$Revision: 1.12 $\n", "Unknown"},
        {"space in place of tab", "# $Revision: 1.12 $\n", "Unknown"},
        {"none", "event\t1\tEV_A\t-\tno\tno\tA\t-\tno\t0\n", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        EXPECT_EQ(c.revision, loadText(dir, c.text).revision());
    }
}

// Log target that only records each message text, so the test can count and compare what the load
// reports.
class CapturingLog : public wxLog {
public:
    std::vector<wxString> messages;
protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { messages.push_back(msg); }
};

TEST(EventCatalogue, CommentsOnlyFileLoadsEmptyAndReportsTheCount) {
    test::TempWorkDir dir;
    // The capturing log replaces the active target and verbose mode is switched on for the load;
    // both are restored afterwards, and SetActiveTarget's return value is the capturing log, which
    // is then deleted.
    auto* log = new CapturingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    const bool verbose = wxLog::GetVerbose();
    wxLog::SetVerbose(true);
    const EventCatalogue catalogue = loadText(dir, "# one\n\n# two\n");
    // Pending records reach the target before its messages are copied, and the copy is taken
    // before the target is deleted.
    wxLog::FlushActive();
    const std::vector<wxString> messages = log->messages;
    wxLog::SetVerbose(verbose);
    delete wxLog::SetActiveTarget(previous);

    EXPECT_TRUE(catalogue.isLoaded());
    EXPECT_EQ(0, catalogue.entryCount());
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Read 0 codes from config file\n", messages[0]);
}

TEST(EventCatalogue, MissingOrUnreadableFileIsNotLoaded) {
    test::TempWorkDir dir;
    dir.write("folder/placeholder", "");
    for (const std::string& path : {std::string("absent.conf"), std::string("folder"), std::string()}) {
        SCOPED_TRACE(path);
        const EventCatalogue catalogue(path);
        EXPECT_FALSE(catalogue.isLoaded());
        EXPECT_EQ(0, catalogue.entryCount());
        EXPECT_EQ("Unknown", catalogue.revision());
    }
}

TEST(EventCatalogue, LookupsReturnTheEarliestMatch) {
    test::TempWorkDir dir;
    // Code 5 appears in a tbl sub-code, in two events and in an "other" sub-code; code 6 and
    // EV_FIRST also appear in a later tbl sub-code.
    const EventCatalogue catalogue = loadText(dir,
        "tbl\t5\tSUB_FIRST\t-\tno\tno\tA\t-\tno\t0\n"
        "event\t5\tEV_FIRST\ttbl\tno\tno\tA\t-\tno\t0\n"
        "event\t5\tEV_SECOND\t-\tno\tno\tA\t-\tno\t0\n"
        "other\t5\tSUB_OTHER\t-\tno\tno\tA\t-\tno\t0\n"
        "tbl\t6\tEV_FIRST\t-\tno\tno\tA\t-\tno\t0\n");
    // findEvent passes over sub-code lines and returns the first event with the code, so 5 gives
    // EV_FIRST and 6, used only by a sub-code, gives null.
    ASSERT_NE(nullptr, catalogue.findEvent(5));
    EXPECT_EQ("EV_FIRST", catalogue.findEvent(5)->mnemonic());
    EXPECT_EQ(nullptr, catalogue.findEvent(6));
    EXPECT_EQ("SUB_OTHER", catalogue.findSubCode("other", 5)->mnemonic());
    EXPECT_EQ("SUB_FIRST", catalogue.findSubCode("tbl", 5)->mnemonic());
    EXPECT_EQ(nullptr, catalogue.findSubCode("TBL", 5));
    EXPECT_EQ(nullptr, catalogue.findSubCode("tbl", 7));
    EXPECT_TRUE(catalogue.findMnemonic("EV_FIRST")->isEvent());
    EXPECT_EQ(nullptr, catalogue.findMnemonic("ev_first"));
}

// The shipped catalogue is what every device source and emulator relies on.
TEST(ShippedCatalogue, DefinesEverythingTheProgramLooksUp) {
    // The path is built from the VELYRA_DATA_DIR macro, so this test reads the catalogue in the
    // data folder instead of a written one.
    const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    ASSERT_TRUE(catalogue.isLoaded());
    EXPECT_NE("Unknown", catalogue.revision());

    for (const char* name : {"EV_START_UP_YEAR", "EV_START_UP_SECOND", "EV_SN_1", "EV_SN_8", "EV_AUTOSTART",
                             "EV_BASIC_ST_PASSED", "EV_START_UP_ECG_SECTOR", "EV_SPK_PLAY", "EV_PADS_ON",
                             "EV_END_SPEECH_SECTOR", "EV_ALGO_CHANGE", "AL_SHOCK", "EV_SYS_MANUAL",
                             "EV_SYS_CHKPAT", "EV_SYS_MONITOR", "EV_SET_ENERGY_LEVEL", "EV_SYS_SHOCK",
                             "EV_SYS_DUMP", "ELEVEL_150J", "ELEVEL_200J"}) {
        EXPECT_NE(nullptr, catalogue.findMnemonic(name)) << name;
    }
    // Relations are checked as well as presence: the start-up second and autostart codes sit 6 and
    // 7 above the start-up year, and EV_SN_1 to EV_SN_8 take consecutive event codes.
    const int year = catalogue.findMnemonic("EV_START_UP_YEAR")->code();
    EXPECT_EQ(year + 6, catalogue.findMnemonic("EV_START_UP_SECOND")->code());
    EXPECT_EQ(year + 7, catalogue.findMnemonic("EV_AUTOSTART")->code());
    const int sn1 = catalogue.findMnemonic("EV_SN_1")->code();
    for (int i = 1; i <= 8; ++i) {
        const EventCodeEntry* entry = catalogue.findEvent(sn1 + i - 1);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ("EV_SN_" + std::to_string(i), entry->mnemonic());
    }
    EXPECT_NE(nullptr, catalogue.findEvent(8));
    EXPECT_NE(nullptr, catalogue.findEvent(11));

    const EventCodeEntry* speech = catalogue.findMnemonic("EV_SPK_PLAY");
    ASSERT_EQ(Param::Table, speech->paramKind());
    for (int prompt : {18, 25, 54}) EXPECT_NE(nullptr, catalogue.findSubCode(speech->tableName(), prompt));
    EXPECT_EQ(Param::Table, catalogue.findMnemonic("EV_ALGO_CHANGE")->paramKind());
    EXPECT_EQ(10, catalogue.findMnemonic("EV_SYS_SHOCK")->style());
    ASSERT_NE(nullptr, catalogue.findSubCode("padLangID", 1));
    EXPECT_NE(std::string::npos, catalogue.findSubCode("padLangID", 1)->mnemonic().find("CHIP"));
}

// An 8-bit catalogue is written in its language's code page: read as
// Windows-1252, a Turkish or Russian one shows every letter beyond ASCII wrong.
TEST(EventCatalogue, ReadsEightBitTextsInTheCodePageOfItsLanguage) {
    test::TempWorkDir dir;
    struct Case {
        const char* file;
        std::string text, shortText; // as stored
        const char* expectedText;    // UTF-8
        const char* expectedShort;
    };
    const Case cases[] = {
        // "Şok verildi" / "Şok" in Windows-1254.
        {"tr_zeloptions.conf", "\xDEok verildi", "\xDEok", "Şok verildi", "Şok"},
        // "Разряд нанесён" / "Разряд" in Windows-1251.
        {"ru_zeloptions.conf", "\xD0\xE0\xE7\xF0\xFF\xE4 \xED\xE0\xED\xE5\xF1\xB8\xED", "\xD0\xE0\xE7\xF0\xFF\xE4",
         "Разряд нанесён", "Разряд"},
        // "Choc délivré" in Windows-1252; also for a Brazilian catalogue.
        {"fr_zeloptions.conf", "Choc d\xE9livr\xE9", "Choc", "Choc délivré", "Choc"},
        {"pt_BR_zeloptions.conf", "Choque aplica\xE7\xE3o", "-", "Choque aplicação", ""},
        // Any other name: Windows-1252.
        {"zeloptions.conf", "\xDE\xD0", "-", "ÞÐ", ""},
        // UTF-8 stays UTF-8 whatever the language.
        {"tr_zeloptions.conf", "Şok verildi", "Şok", "Şok verildi", "Şok"},
    };
    // Each iteration overwrites its file and builds a fresh catalogue, so the last case reuses
    // tr_zeloptions.conf with UTF-8 content.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.expectedText);
        // Only the text and short text vary inside a fixed ten-field event line; a short text of
        // "-" comes back empty.
        dir.write(c.file, "event\t5\tEV_SYS_SHOCK\t-\tfalse\ttrue\t" + c.text + "\t" + c.shortText + "\t-\t10\n");
        const EventCatalogue catalogue(dir.path() + "/" + c.file);
        ASSERT_EQ(1, catalogue.entryCount());
        EXPECT_EQ(c.expectedText, catalogue.entries()[0].text());
        EXPECT_EQ(c.expectedShort, catalogue.entries()[0].shortText());
    }
    // A language passed by the caller wins over the file's name.
    dir.write("events.conf", "event\t5\tEV_SYS_SHOCK\t-\tfalse\ttrue\t\xDEok\t-\t-\t10\n");
    // events.conf carries no language, so the second constructor argument "tr" alone picks the
    // Turkish code page.
    EXPECT_EQ("Şok", EventCatalogue(dir.path() + "/events.conf", "tr").entries()[0].text());
}

// Text that never was a file reads as the same text in a file would.
TEST(EventCatalogue, ReadsTextAsItReadsAFileHoldingIt) {
    test::TempWorkDir dir;
    // The text mixes a revision line, a CR LF line end, 8-bit text and an unparsable code and
    // style, so the comparison covers each reading rule.
    const std::string text = "#\t$Revision: 7.2 $\n"
                             "event\t5\tEV_SYS_SHOCK\t-\tfalse\ttrue\t\xDEok\t-\t-\t10\r\n"
                             "event\tx\tEV_NEXT\tal\ttrue\tfalse\tNext\t-\ttrue\ty\n";
    dir.write("events.conf", text);
    const EventCatalogue fromFile(dir.path() + "/events.conf", "tr");
    const EventCatalogue fromText = EventCatalogue::fromText(text, "tr");
    EXPECT_TRUE(fromText.isLoaded());
    EXPECT_EQ(fromFile.revision(), fromText.revision());
    ASSERT_EQ(2, fromText.entryCount());
    ASSERT_EQ(fromFile.entryCount(), fromText.entryCount());
    for (int i = 0; i < fromText.entryCount(); ++i) {
        const EventCodeEntry& a = fromFile.entries()[i];
        const EventCodeEntry& b = fromText.entries()[i];
        EXPECT_EQ(a.code(), b.code());
        EXPECT_EQ(a.mnemonic(), b.mnemonic());
        EXPECT_EQ(a.tableName(), b.tableName());
        EXPECT_EQ(a.text(), b.text());
        EXPECT_EQ(a.style(), b.style());
    }
    EXPECT_EQ("Şok", fromText.entries()[0].text());
}

} // namespace
} // namespace velyra
