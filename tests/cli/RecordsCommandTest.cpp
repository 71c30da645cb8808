// velyra-cli records: saved synthetic records listed, shown, carried between
// working folders by archive, and deleted behind the program's password.
#include "security/Password.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace velyra {
namespace {

namespace fs = std::filesystem;

const char kAed[] = "AED12345678010326143005";
const char kHxu[] = "HXU87654321020326090000";
const std::string kCatalogue = " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";

struct Result {
    int status;
    std::string out; // standard output alone: what scripts parse
    std::string err;
};

// One run in working folder dir/<workdir>, with dir/home as HOME and local time UTC.
class RecordsCli {
public:
    explicit RecordsCli(const test::TempWorkDir& dir) : dir_(dir) {
        for (const char* folder : {"w1", "w2", "home"}) fs::create_directory(dir_.path() + "/" + folder);
    }

    Result run(const std::string& workdir, const std::string& arguments, const std::string& input = {}) const {
        dir_.write("stdin", input);
        const std::string command = "TZ=UTC HOME=" + dir_.path() + "/home " VELYRA_RUN_DIR "/velyra-cli --workdir " +
                                    dir_.path() + "/" + workdir + " records " + arguments + " <" + dir_.path() +
                                    "/stdin 2>" + dir_.path() + "/stderr";
        Result r{-1, {}, {}};
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[512];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
            const int status = ::pclose(p);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        r.err = dir_.read("stderr");
        return r;
    }

    // Two records: an AED one with voice and patient details, then an HXU one (ECG and ICG).
    void saveTwo(const std::string& workdir) const {
        for (const std::string& args :
             {"save --synth --voice --surname Doe --forename Jo --dob 4/5/1970 --patient-id P1" + kCatalogue,
              "save --synth --device hxu --serial 87654321 --start \"2026-03-02 09:00:00\"" + kCatalogue}) {
            const Result r = run(workdir, args);
            ASSERT_EQ(0, r.status) << args << '\n' << r.err;
        }
    }

    std::string path(const std::string& relative) const { return dir_.path() + "/" + relative; }
    bool exists(const std::string& relative) const { return dir_.exists(relative); }
    std::size_t size(const std::string& relative) const { return fs::file_size(path(relative)); }
    std::string read(const std::string& relative) const { return dir_.read(relative); }

private:
    const test::TempWorkDir& dir_;
};

std::string repo(const std::string& workdir, const std::string& key, const std::string& extension) {
    return workdir + "/Repository/" + key + "." + extension;
}

TEST(RecordsCommand, SavedRecordsAreListedAndShown) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");

    const Result list = cli.run("w1", "list");
    ASSERT_EQ(0, list.status) << list.err;
    EXPECT_EQ(std::string(kAed) + "\tSubject0001\tDoe\tJo\t04/05/1970\tP1\t01 Mar 2026 14:30:05 UTC\t\n" + kHxu +
                  "\tSubject0002\t\t\t\t\t02 Mar 2026 09:00:00 UTC\t\n",
              list.out);

    // Counts against the repository files: one byte per sample and signal, the voice after a 28-byte header.
    const Result aed = cli.run("w1", std::string("show ") + kAed + kCatalogue);
    ASSERT_EQ(0, aed.status) << aed.err;
    EXPECT_EQ(0u, aed.out.find("record\tSubject0001\nsamples\t" + std::to_string(cli.size(repo("w1", kAed, "dat"))) +
                               "\nsignals\t1\nvoice\t" + std::to_string(cli.size(repo("w1", kAed, "au")) - 28) +
                               "\n00 : 00 : 00.000\tEV_POWER_ON\t"))
        << aed.out;
    EXPECT_NE(std::string::npos, aed.out.find("\tEV_SYS_SHOCK\t\tSHOCK #1 (150J)\t10\n")) << aed.out;
    EXPECT_NE(std::string::npos, aed.out.find("\tEV_SYS_SHOCK\t\tSHOCK #2 (200J)\t10\n")) << aed.out;

    const Result hxu = cli.run("w1", std::string("show ") + kHxu + kCatalogue);
    ASSERT_EQ(0, hxu.status) << hxu.err;
    EXPECT_EQ(0u, hxu.out.find("record\tSubject0002\nsamples\t" +
                               std::to_string(cli.size(repo("w1", kHxu, "dat")) / 2) + "\nsignals\t2\nvoice\t0\n"))
        << hxu.out;

    fs::remove(cli.path(repo("w1", kHxu, "evt")));
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case refusals[] = {
        {"save --synth" + kCatalogue, 5,
         std::string("velyra-cli: The record ") + kAed + " already exists. Save operation has been aborted\n"},
        {"save --synth --type Ward --start \"2026-03-03 10:00:00\"" + kCatalogue, 1,
         "velyra-cli: The record type \"Ward\" does not exist. Please choose another type.\n"},
        {"save --synth --device zuz --voice" + kCatalogue, 2, "only the AED records voice"},
        {"save --synth --dob 32/13/1990 --start \"2026-03-03 10:00:00\"" + kCatalogue, 2,
         "--dob wants the date of birth as DD/MM/YYYY"},
        {"save --synth --dob 1970-05-04 --start \"2026-03-03 10:00:00\"" + kCatalogue, 2,
         "--dob wants the date of birth as DD/MM/YYYY"},
        {"save --serial 1234" + kCatalogue, 2, "needs --synth"},
        {"show AED00000000010101000000" + kCatalogue, 1, "no record AED00000000010101000000 in the index"},
        {std::string("show ") + kHxu + kCatalogue, 3, "Didn't load from repository"},
        {"list --all", 2, "unknown option --all"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.args);
        const Result r = cli.run("w1", c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
    EXPECT_EQ(list.out, cli.run("w1", "list").out) << "a refused save changed the index";
    EXPECT_FALSE(cli.exists("w1/Repository/AED12345678030326100000.header"));
}

// The saved-records page's filter and order, for scripts: the same rules.
TEST(RecordsCommand, ListIsFilteredAndSortedAsThePageIs) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");
    const std::string aed = std::string(kAed) + "\tSubject0001\tDoe\tJo\t04/05/1970\tP1\t01 Mar 2026 14:30:05 UTC\t\n";
    const std::string hxu = std::string(kHxu) + "\tSubject0002\t\t\t\t\t02 Mar 2026 09:00:00 UTC\t\n";
    struct Case {
        std::string args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"list --filter doe", 0, aed, ""},                      // patient name, any case
        {"list --filter P1", 0, aed, ""},                       // patient ID
        {"list --filter \"hxu 87654321\"", 0, hxu, ""},         // device kind and serial
        {"list --filter 02/03/2026", 0, hxu, ""},               // date as written by hand
        {"list --filter=2026-03", 0, aed + hxu, ""},
        {"list --filter \"Subject0002 doe\"", 0, "", ""},       // every word must be found
        {"list --sort date --descending", 0, hxu + aed, ""},
        {"list --sort patient", 0, hxu + aed, ""},              // no surname before "Doe"
        {"list --filter subject --sort name --descending", 0, hxu + aed, ""},
        {"list --filter doe --json", 0, "[\n {\"key\":\"" + std::string(kAed) + "\",", ""},
        {"list --sort colour", 2, "", "unknown column 'colour' for --sort (name, id, date, patient or device)"},
        {"list --descending", 2, "", "--descending goes with --sort"},
        {"list --filter", 2, "", "--filter needs a value"},
        {"types --filter doe", 2, "", "unknown option --filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = cli.run("w1", c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        if (c.args.find("--json") != std::string::npos) {
            EXPECT_EQ(0u, r.out.find(c.out)) << r.out;
        } else {
            EXPECT_EQ(c.out, r.out);
        }
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
}

TEST(RecordsCommand, ExportedRecordIsImportedUnderTheNextLocalName) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");
    const std::string archive = cli.path("a.vlr");

    const Result unknown = cli.run("w1", "export " + archive + " " + kAed + " AED00000000010101000000");
    EXPECT_EQ(1, unknown.status);
    EXPECT_FALSE(cli.exists("a.vlr"));
    ASSERT_EQ(0, cli.run("w1", "export " + archive + " " + kAed).status);

    // The second folder already has a Subject0001, so the import renumbers.
    ASSERT_EQ(0, cli.run("w2", "save --synth --start \"2026-01-01 00:00:00\"" + kCatalogue).status);
    const Result imported = cli.run("w2", "import " + archive);
    ASSERT_EQ(0, imported.status) << imported.err;
    EXPECT_EQ("Subject0001->Subject0002\n", imported.out);
    const Result list = cli.run("w2", "list");
    EXPECT_NE(std::string::npos, list.out.find(std::string("\n") + kAed +
                                               "\tSubject0002\tDoe\tJo\t04/05/1970\tP1\t01 Mar 2026 14:30:05 UTC\t\n"))
        << list.out;
    for (const char* extension : {"header", "dat", "evt", "au"})
        EXPECT_EQ(cli.read(repo("w1", kAed, extension)), cli.read(repo("w2", kAed, extension))) << extension;
    EXPECT_FALSE(cli.exists(repo("w2", kHxu, "header")));

    dir.write("junk.vlr", "not a zip archive");
    struct Case {
        std::string archive;
        int status;
        std::string err;
    };
    const Case imports[] = {
        {archive, 5, "Import Warning: All records have been skipped\n"},
        {cli.path("missing.vlr"), 3, "no archive"},
        {cli.path("junk.vlr"), 3, "Import Error: Record junk.vlr can't be imported.\nIt appears to be invalid.\n"},
    };
    for (const Case& c : imports) {
        SCOPED_TRACE(c.archive);
        const Result r = cli.run("w2", "import " + c.archive);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
    EXPECT_EQ(list.out, cli.run("w2", "list").out);
}

TEST(RecordsCommand, DeleteNeedsTheProgramsPassword) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");
    {
        // Where the windowed program keeps it: its wxConfigBase::Get() store.
        wxFileConfig store("velyra", "", cli.path("home/.velyra"), "", wxCONFIG_USE_LOCAL_FILE);
        ASSERT_TRUE(SetPassword(&store, "lime"));
    }
    const std::string before = cli.run("w1", "list").out;

    struct Case {
        std::string args, input;
        int status;
        std::string err;
    };
    const Case refused[] = {
        {std::string("delete ") + kAed + " --password-stdin", "kumquats\n", 5,
         "velyra-cli: Incorrect Password Entered\n"},
        {std::string("delete ") + kAed + " --password-stdin", "\n", 5, "Incorrect Password Entered"},
        {std::string("delete ") + kAed + " AED00000000010101000000 --password-stdin", "lime\n", 1, "no record"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args + " < " + c.input);
        const Result r = cli.run("w1", c.args, c.input);
        EXPECT_EQ(c.status, r.status);
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        EXPECT_EQ(before, cli.run("w1", "list").out);
        for (const char* extension : {"header", "dat", "evt", "au"})
            EXPECT_TRUE(cli.exists(repo("w1", kAed, extension))) << extension;
    }

    const Result deleted = cli.run("w1", std::string("delete ") + kAed + " --password-stdin", "lime\n");
    ASSERT_EQ(0, deleted.status) << deleted.err;
    // The two wrong passwords before make the right one wait.
    EXPECT_EQ("velyra-cli: waiting 2 s after wrong passwords (2 in a row)\nInformation: Deletion successful\n",
              deleted.err);
    for (const char* extension : {"header", "dat", "evt", "au"})
        EXPECT_FALSE(cli.exists(repo("w1", kAed, extension))) << extension;
    EXPECT_TRUE(cli.exists(repo("w1", kHxu, "header")));
    EXPECT_EQ(std::string(kHxu) + "\tSubject0002\t\t\t\t\t02 Mar 2026 09:00:00 UTC\t\n", cli.run("w1", "list").out);
}

// Deleted records wait in the repository's trash: listed, restored under
// their name with their files, and only an explicit, password-guarded
// emptying removes them for good.
TEST(RecordsCommand, DeletedRecordsCanBeRestoredUntilTheTrashIsEmptied) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");
    {
        wxFileConfig store("velyra", "", cli.path("home/.velyra"), "", wxCONFIG_USE_LOCAL_FILE);
        ASSERT_TRUE(SetPassword(&store, "lime"));
    }
    const std::string before = cli.run("w1", "list --sort name").out; // a restored record's line comes last
    const std::string header = cli.read(repo("w1", kAed, "header"));

    ASSERT_EQ(0, cli.run("w1", std::string("delete ") + kAed + " --password-stdin", "lime\n").status);
    const Result trash = cli.run("w1", "trash");
    EXPECT_EQ(0, trash.status) << trash.err;
    EXPECT_EQ(0u, trash.out.find(std::string(kAed) + "\tSubject0001\tDoe\tJo\tP1\t20")) << trash.out;
    EXPECT_TRUE(cli.exists("w1/Repository/Trash/" + std::string(kAed) + ".header"));

    struct Case {
        std::string args, input;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"restore AED00000000010101000000", "", 1, "", "no record AED00000000010101000000 in the trash"},
        {"restore", "", 2, "", "records restore takes KEY..."},
        {std::string("restore ") + kAed, "", 0, "Subject0001->Subject0001\n", ""},
        {std::string("restore ") + kAed, "", 1, "", "in the trash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = cli.run("w1", c.args, c.input);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_EQ(c.out, r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
    EXPECT_EQ(before, cli.run("w1", "list --sort name").out);
    EXPECT_EQ(header, cli.read(repo("w1", kAed, "header")));
    EXPECT_EQ("", cli.run("w1", "trash").out);

    ASSERT_EQ(0, cli.run("w1", std::string("delete ") + kAed + " " + kHxu + " --password-stdin", "lime\n").status);
    const Result wrong = cli.run("w1", "empty-trash --password-stdin", "lemon\n");
    EXPECT_EQ(5, wrong.status);
    EXPECT_NE(std::string::npos, cli.run("w1", "trash").out.find(kHxu));
    const Result emptied = cli.run("w1", "empty-trash --password-stdin", "lime\n");
    EXPECT_EQ(0, emptied.status) << emptied.err;
    EXPECT_NE(std::string::npos, emptied.err.find("2 deleted records removed for good")) << emptied.err;
    EXPECT_EQ("", cli.run("w1", "trash").out);
    EXPECT_FALSE(cli.exists("w1/Repository/Trash/" + std::string(kAed) + ".header"));
    EXPECT_EQ(1, cli.run("w1", std::string("restore ") + kAed).status);
}

// The standard exports: every file listed on standard output, nothing written
// when a key or the usage is wrong, the exit statuses scripts rely on.
TEST(RecordsCommand, StandardExportsWriteListedFilesOrNothing) {
    test::TempWorkDir dir;
    RecordsCli cli(dir);
    cli.saveTwo("w1");
    const std::string out = dir.path() + "/out";
    const std::string keys = std::string(kAed) + " " + kHxu + " --out " + out + kCatalogue;
    const struct {
        const char* verb;
        std::vector<std::string> files;
    } verbs[] = {{"export-edf", {".edf"}},
                 {"export-wfdb", {".hea", ".dat", ".atr"}},
                 {"export-csv", {"_events.csv"}},
                 {"export-json", {".json"}}};
    for (const auto& v : verbs) {
        SCOPED_TRACE(v.verb);
        const Result r = cli.run("w1", std::string(v.verb) + " " + keys);
        ASSERT_EQ(0, r.status) << r.err;
        std::string expected;
        for (const char* key : {kAed, kHxu})
            for (const std::string& suffix : v.files) {
                expected += "written\t" + out + "/" + key + suffix + "\n";
                EXPECT_TRUE(cli.exists("out/" + std::string(key) + suffix));
            }
        EXPECT_EQ(expected, r.out);
    }
    EXPECT_EQ(std::string::npos, cli.read("out/" + std::string(kAed) + ".edf").find("Doe"));
    EXPECT_EQ(0, cli.run("w1", "export-edf " + std::string(kAed) + " --with-patient --out " + dir.path() + "/named" + kCatalogue).status);
    EXPECT_NE(std::string::npos, cli.read("named/" + std::string(kAed) + ".edf").find("Doe"));

    const struct {
        std::string args;
        int status;
    } refused[] = {{"export-edf " + std::string(kAed) + " NOSUCHKEY --out " + dir.path() + "/none" + kCatalogue, 1},
                   {"export-edf " + std::string(kAed) + kCatalogue, 2},
                   {"export-csv --out " + dir.path() + "/none" + kCatalogue, 2},
                   {"export-csv " + std::string(kAed) + " --with-patient --out " + dir.path() + "/none" + kCatalogue, 2},
                   {"export-json " + std::string(kAed) + " --bogus --out " + dir.path() + "/none" + kCatalogue, 2}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        const Result r = cli.run("w1", c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_FALSE(cli.exists("none"));
    }
}

// A patient's export must not land where a link someone planted in the
// output folder points: each format refuses it and says why.
TEST(RecordsCommand, ExportsRefuseALinkPlantedAtTheirName) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    cli.saveTwo("w1");
    dir.write("attacker/keep", "");
    const struct {
        const char* verb;
        const char* file;
    } verbs[] = {{"export-json", ".json"}, {"export-wfdb", ".hea"}, {"export-csv", "_events.csv"},
                 {"export-edf", ".edf"}};
    for (const auto& v : verbs) {
        SCOPED_TRACE(v.verb);
        fs::remove_all(cli.path("out"));
        fs::create_directory(cli.path("out"));
        const std::string name = std::string(kAed) + v.file;
        // At the file's name, and at the name an earlier version wrote it under first.
        fs::create_symlink(cli.path("attacker/" + name), cli.path("out/" + name));
        fs::create_symlink(cli.path("attacker/part"), cli.path("out/" + name + ".part"));
        const std::string patient = std::string(v.verb) == "export-csv" ? "" : " --with-patient";
        const Result r = cli.run("w1", std::string(v.verb) + " " + kAed + patient + " --out " + cli.path("out") + kCatalogue);
        EXPECT_EQ(3, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find("out/" + name + " is a link; Velyra does not write through links"))
            << r.err;
        EXPECT_EQ(std::set<std::string>{"keep"}, dir.entries("attacker")) << "nothing reached the link's target";
        EXPECT_EQ((std::set<std::string>{name, name + ".part"}), dir.entries("out")) << "nothing else of the record was left";
    }
}

int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// With the common umask 022 the repository, the records index and an export
// with patient details would be readable by every user of the machine.
TEST(RecordsCommand, PatientFilesArePrivateWhateverTheUmask) {
    test::TempWorkDir dir;
    const RecordsCli cli(dir);
    const mode_t old = ::umask(022);
    cli.saveTwo("w1");
    const Result r = cli.run("w1", std::string("export-json ") + kAed + " --with-patient --out " + cli.path("out/json") + kCatalogue);
    ::umask(old);
    ASSERT_EQ(0, r.status) << r.err;
    for (const char* folder : {"w1/Repository", "out", "out/json"}) EXPECT_EQ(0700, modeOf(cli.path(folder))) << folder;
    std::vector<std::string> files = {"w1/cache.db", "out/json/" + std::string(kAed) + ".json"};
    for (const std::string& name : dir.entries("w1/Repository")) files.push_back("w1/Repository/" + name);
    EXPECT_GE(files.size(), 9u);
    for (const std::string& file : files) EXPECT_EQ(0600, modeOf(cli.path(file))) << file;
}

} // namespace
} // namespace velyra
