// Saving incidents into the repository and loading them back.
#include "storage/RepositoryFixture.h"
#include "storage/WfdbWrapper.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace velyra {
namespace {

using namespace test;
namespace fs = std::filesystem;

std::string auFile(const std::vector<uint8_t>& bytes) {
    std::string out("\x2E\x73\x6E\x64\0\0\0\x1C", 8);
    const uint32_t fields[] = {static_cast<uint32_t>(bytes.size()), 2, 4096, 1, 0};
    for (uint32_t f : fields)
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(f >> shift);
    for (uint8_t b : bytes) out += static_cast<char>(b - 128);
    return out;
}

// Regular files of the record in the repository or the working directory.
std::vector<std::string> recordFilesLeft(const TempWorkDir& dir, const std::string& name) {
    std::vector<std::string> left;
    for (const char* ext : {".header", ".dat", ".evt", ".au"})
        for (const std::string folder : {"Repository/", ""})
            if (fs::is_regular_file(dir.path() + "/" + folder + name + ext)) left.push_back(folder + name + ext);
    return left;
}

void truncateTo(const TempWorkDir& dir, const std::string& file, std::size_t size) {
    std::string content = dir.read(file);
    content.resize(size);
    dir.write(file, content);
}

TEST(IncidentRepository, SavedRecordsLoadBackSampleForSample) {
    struct Case {
        const char* name;
        std::size_t samples;
        bool icg;
        bool voice;
        int saved;
        int loaded;
    };
    const Case cases[] = {
        {"1000-sample ECG alone", 1000, false, false, 0, 3},
        {"ECG, ICG and voice", 600, true, true, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepositoryFixture f;
        auto saved = f.incident("AED1", c.samples, c.icg, c.voice);
        const wxString temporaryVoice = saved->voiceFile();
        ASSERT_EQ(c.saved, saved->saveToRepository());

        const std::size_t signals = c.icg ? 2 : 1;
        EXPECT_EQ(c.samples * signals, f.dir.read("Repository/AED1.dat").size());
        EXPECT_EQ(kEventBytes, f.dir.read("Repository/AED1.evt"));
        std::vector<std::string> expectedFiles = {"Repository/AED1.header", "Repository/AED1.dat", "Repository/AED1.evt"};
        if (c.voice) expectedFiles.push_back("Repository/AED1.au");
        EXPECT_EQ(expectedFiles, recordFilesLeft(f.dir, "AED1")); // nothing left in the working directory
        if (c.voice) {
            EXPECT_EQ(auFile(voiceBytes()), f.dir.read("Repository/AED1.au"));
            EXPECT_FALSE(wxFileExists(temporaryVoice)); // moved, not copied
            EXPECT_EQ(test::nativePath(f.dir.path() + "/Repository/AED1.au"), saved->voiceFilePath());
            EXPECT_TRUE(saved->voiceFileStored());
        }
        {
            WfdbWrapper wfdb;
            ASSERT_EQ(static_cast<int>(signals), wfdb.openRecord("AED1"));
            EXPECT_EQ(static_cast<long>(c.samples), wfdb.recordLength());
            EXPECT_DOUBLE_EQ(43.0, wfdb.signalInfo(0).gain);
            EXPECT_EQ("mV", wfdb.signalInfo(0).units);
            EXPECT_EQ("ZMT AED Trace", wfdb.signalInfo(0).desc);
            EXPECT_EQ(128, wfdb.signalInfo(0).baseline) << "raw 128 is the device's 0 mV";
            EXPECT_EQ(127, wfdb.signalInfo(0).adczero);
            if (c.icg) {
                EXPECT_DOUBLE_EQ(194.0276, wfdb.signalInfo(1).gain);
                EXPECT_EQ("ohms", wfdb.signalInfo(1).units);
                EXPECT_EQ("ZMT AED ICG Trace", wfdb.signalInfo(1).desc);
            }
        }

        Incident loaded(*f.catalogue, "AED1");
        ASSERT_EQ(c.loaded, loaded.loadFromRepository());
        EXPECT_EQ(saved->ecg(), loaded.ecg());
        EXPECT_EQ(c.icg, loaded.hasIcg());
        if (c.icg) {
            EXPECT_EQ(saved->icg(), loaded.icg());
        }
        EXPECT_EQ(kEvents, loaded.rawEvents());
        EXPECT_EQ(c.voice, loaded.voiceFileStored());
        if (c.voice) {
            EXPECT_EQ(test::nativePath(f.dir.path() + "/Repository/AED1.au"), loaded.voiceFilePath());
        }
    }
}

// Record files hold patient data: each is its user's alone whatever the
// umask, the voice (from a temporary file) like the rest, and so is the
// folder they are saved in.
TEST(IncidentRepository, RecordFilesArePrivateWhateverTheUmask) {
    if (!posixFileSystem()) GTEST_SKIP() << "no POSIX file modes here";
    for (const mode_t mask : {000, 022, 027, 077}) {
        SCOPED_TRACE(mask);
        RepositoryFixture f;
        fs::remove_all(f.dir.path() + "/Repository");
        const mode_t old = ::umask(mask);
        const int saved = f.incident("AED1", 100, true, true)->saveToRepository();
        ::umask(old);
        ASSERT_EQ(4, saved);
        struct stat st {};
        ASSERT_EQ(0, ::stat((f.dir.path() + "/Repository").c_str(), &st));
        EXPECT_EQ(0700, st.st_mode & 07777);
        for (const char* ext : {".header", ".dat", ".evt", ".au"}) {
            ASSERT_EQ(0, ::stat((f.dir.path() + "/Repository/AED1" + ext).c_str(), &st)) << ext;
            EXPECT_EQ(0600, st.st_mode & 07777) << ext;
        }
    }
}

TEST(IncidentRepository, AStoredVoiceFileIsCopiedAndNeverLost) {
    RepositoryFixture f;
    ASSERT_EQ(4, f.incident("AED1", 100, false, true)->saveToRepository());
    Incident loaded(*f.catalogue, "AED1");
    ASSERT_EQ(1, loaded.loadFromRepository());

    auto other = f.incident("AED2", 100, false, false);
    other->setVoiceFile(loaded.voiceFilePath(), true);
    ASSERT_EQ(4, other->saveToRepository());
    EXPECT_EQ(auFile(voiceBytes()), f.dir.read("Repository/AED1.au"));
    EXPECT_EQ(auFile(voiceBytes()), f.dir.read("Repository/AED2.au"));

    // Saved again under its own name, the stored file is its own target.
    ASSERT_EQ(4, loaded.saveToRepository());
    EXPECT_EQ(auFile(voiceBytes()), f.dir.read("Repository/AED1.au"));
}

TEST(IncidentRepository, AFailedSaveSaysWhyAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        wxString record;
        std::function<void(const TempWorkDir&, Incident&)> setup;
        int result;
        std::vector<std::string> errors;
    };
    auto blockWithFolder = [](const char* target) {
        return [target](const TempWorkDir& dir, Incident&) { dir.write(std::string(target) + "/blocker", ""); };
    };
    const Case cases[] = {
        {"no ECG", "AED1", [](const TempWorkDir&, Incident& i) { i.clear(); i.rawEvents() = kEvents; }, -1, {}},
        {"no event list", "AED1", [](const TempWorkDir&, Incident& i) { i.clear(); i.ecg() = trace(10, 0); }, -1, {}},
        {"repository folder cannot be made", "AED1",
         [](const TempWorkDir& dir, Incident&) { dir.write("Repository", "a file"); }, -1,
         {"Failed to create Repository Directory"}},
        {"file name and description over 80 characters", wxString(70, 'A'), nullptr, -3, {"Couldn't create WFDB : -4"}},
        {"name a header cannot carry", "AED-1", nullptr, -3, {"Couldn't create WFDB : -1"}},
        {"header cannot be written", "AED1", blockWithFolder("Repository/AED1.header"), -3,
         {"Couldn't create WFDB : -1"}},
        {"signal file cannot be written", "AED1", blockWithFolder("Repository/AED1.dat"), -3,
         {"Couldn't create WFDB : -2"}},
        {"event file cannot be written", "AED1", blockWithFolder("Repository/AED1.evt"), -1,
         {"Failed to write event file"}},
        {"stored voice file cannot be copied", "AED1",
         [](const TempWorkDir& dir, Incident& i) {
             dir.write("elsewhere/AED9.au", auFile({1, 2}));
             i.setVoiceFile(dir.path() + "/elsewhere/AED9.au", true);
             dir.write("Repository/AED1.au/blocker", "");
         },
         -4, {}},
        {"temporary voice file cannot be moved", "AED1",
         [](const TempWorkDir& dir, Incident& i) {
             i.voice() = {1, 2, 3};
             i.writeTemporaryVoiceFile();
             dir.write("Repository/AED1.au/blocker", "");
         },
         -5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepositoryFixture f;
        auto incident = f.incident(c.record, 50, true, false);
        if (c.setup) c.setup(f.dir, *incident);
        const wxString voice = incident->voiceFile();
        LogCapture log;
        EXPECT_EQ(c.result, incident->saveToRepository());
        EXPECT_EQ(c.errors, logLines(log, 'E'));
        EXPECT_EQ(std::vector<std::string>(), recordFilesLeft(f.dir, std::string(c.record.utf8_str())));
        if (!voice.empty()) {
            EXPECT_TRUE(wxFileExists(voice)); // the voice is still there to save again
            EXPECT_EQ(voice, incident->voiceFile());
            if (!incident->voiceFileStored()) wxRemoveFile(voice);
        }
    }
}

TEST(IncidentRepository, LoadingADamagedRecordFailsWithItsCode) {
    struct Case {
        const char* name;
        bool icg;
        std::function<void(const TempWorkDir&)> damage;
        int result;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"no such record", false, [](const TempWorkDir& dir) { fs::remove_all(dir.path() + "/Repository"); }, -1,
         {"openFile fail"}},
        {"header without signals", false, [](const TempWorkDir& dir) { dir.write("Repository/AED1.header", "AED1 0\r\n"); },
         -2, {"openFile fail"}},
        {"event file missing", false, [](const TempWorkDir& dir) { fs::remove(dir.path() + "/Repository/AED1.evt"); },
         -3, {}},
        {"signal file cut short, ECG alone", false,
         [](const TempWorkDir& dir) { truncateTo(dir, "Repository/AED1.dat", 99); }, -2, {}},
        {"signal file cut short, ECG and ICG", true,
         [](const TempWorkDir& dir) { truncateTo(dir, "Repository/AED1.dat", 199); }, -3, {}},
        {"signal file altered: its checksum no longer matches", false,
         [](const TempWorkDir& dir) {
             std::string data = dir.read("Repository/AED1.dat");
             data[50] = static_cast<char>(data[50] + 1);
             dir.write("Repository/AED1.dat", data);
         },
         -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepositoryFixture f;
        ASSERT_EQ(0, f.incident("AED1", 100, c.icg, false)->saveToRepository());
        c.damage(f.dir);
        Incident loaded(*f.catalogue, "AED1");
        LogCapture log;
        EXPECT_EQ(c.result, loaded.loadFromRepository());
        EXPECT_EQ(c.errors, logLines(log, 'E'));
    }
}

TEST(IncidentRepository, EventFileCutShortKeepsTheWholeRecords) {
    struct Case {
        std::size_t bytes;
        std::size_t events;
        std::vector<std::string> warnings;
    };
    const std::string incomplete = "Didn't retrieve all incidents from file";
    const Case cases[] = {
        {30, 3, {}},
        {25, 2, {"No read param", incomplete}},
        {20, 2, {}},
        {21, 2, {"No read code", incomplete}},
        {27, 2, {"No read samps", incomplete}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        RepositoryFixture f;
        ASSERT_EQ(0, f.incident("AED1", 10, false, false)->saveToRepository());
        truncateTo(f.dir, "Repository/AED1.evt", c.bytes);
        Incident loaded(*f.catalogue, "AED1");
        LogCapture log;
        ASSERT_EQ(3, loaded.loadFromRepository());
        EXPECT_EQ(RawEventList(kEvents.begin(), kEvents.begin() + c.events), loaded.rawEvents());
        EXPECT_EQ(c.warnings, logLines(log, 'W'));
    }
}

TEST(WfdbWrapper, DatabasePathComesFromWfdbOrIsTheWorkingDirectoryThenTheRepository) {
    RepositoryFixture f;
    ASSERT_EQ(0, f.incident("AED1", 10, false, false)->saveToRepository());
    f.dir.write("Other/AED2.header", "AED2 0\r\n");
    struct Case {
        const char* wfdb;
        std::string first;
        std::string second;
    };
    const Case cases[] = {
        {nullptr, f.dir.path() + "/Repository/AED1.header", ""},
        {"Other", "", f.dir.path() + "/Other/AED2.header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wfdb ? c.wfdb : "unset");
        ScopedEnv env("WFDB", c.wfdb);
        LogCapture log;
        {
            WfdbWrapper wfdb;
            EXPECT_EQ(test::nativePath(c.first), wfdb.findFile("header", "AED1"));
            EXPECT_EQ(test::nativePath(c.second), wfdb.findFile("header", "AED2"));
        }
        EXPECT_EQ((std::vector<std::string>{"Created a WFDB Wrapper", "Destroyrd Wrapper"}), logLines(log, 'M'));
    }
}

// A WFDB tool shows event times as base time plus sample count: the base
// time must be when the incident started, in the device's (local) time.
TEST(IncidentRepository, HeaderBaseTimeIsTheIncidentsStart) {
    ScopedEnv tz("TZ", "IST-5:30");
    RepositoryFixture f;
    auto incident = f.incident("AED1", 10, true, false);
    incident->setStartTime(wxDateTime(31, wxDateTime::Jul, 2012, 14, 30, 5));
    ASSERT_EQ(0, incident->saveToRepository());
    const std::string header = f.dir.read("Repository/AED1.header");
    EXPECT_EQ("AED1 2 170.66 10 14:30:05 31/07/2012", header.substr(0, header.find("\r\n")));
}

// The signal lines keep every field stored files have, the ECG's baseline
// now the device's 0 mV; records written before that still load.
TEST(IncidentRepository, SignalLinesStateTheEcgBaselineAndOldRecordsStillLoad) {
    RepositoryFixture f;
    auto incident = f.incident("AED1", 300, true, false);
    ASSERT_EQ(0, incident->saveToRepository());
    const std::string header = f.dir.read("Repository/AED1.header");
    const std::size_t ecgLine = header.find("\r\n") + 2;
    const std::size_t icgLine = header.find("\r\n", ecgLine) + 2;
    const std::string initial = std::to_string(incident->ecg()[0]);
    EXPECT_EQ("AED1.dat 8 43(128)/mV 8 127 " + initial + " ", header.substr(ecgLine, 29 + initial.size()));
    EXPECT_EQ("AED1.dat 8 194.0276(0)/ohms 8 127 ", header.substr(icgLine, 34));

    std::string old = header;
    old.replace(old.find("43(128)"), 7, "43(0)");
    f.dir.write("Repository/AED1.header", old);
    Incident loaded(*f.catalogue, "AED1");
    ASSERT_EQ(3, loaded.loadFromRepository());
    EXPECT_EQ(incident->ecg(), loaded.ecg());
    EXPECT_EQ(incident->icg(), loaded.icg());
}

TEST(IncidentRepository, HeaderOfAnUndatedIncidentIsStampedWithTheLocalTimeOfSaving) {
    ScopedEnv tz("TZ", "IST-5:30");
    RepositoryFixture f;
    auto stamp = [](std::time_t t) {
        const std::tm local = localTime(t);
        char text[32];
        std::strftime(text, sizeof text, "%H:%M:%S %d/%m/%Y", &local);
        return std::string(text);
    };
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(0, f.incident("AED1", 10, false, false)->saveToRepository());
    const std::time_t after = std::time(nullptr);

    const std::string header = f.dir.read("Repository/AED1.header");
    const std::string recordLine = header.substr(0, header.find("\r\n"));
    const std::string prefix = "AED1 1 170.66 10 ";
    ASSERT_EQ(prefix, recordLine.substr(0, prefix.size()));
    const std::string time = recordLine.substr(prefix.size());
    EXPECT_TRUE(time == stamp(before) || time == stamp(after)) << time;
}

} // namespace
} // namespace velyra
