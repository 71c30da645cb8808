/*
 * Tests RecordArchiver's export of records into one zip archive and its import into another
 * working folder. A RecordingArchiveUi answers the file dialogs from its fields and records every
 * dialog, message box and progress step. LogCapture collects log lines, each written as a letter
 * such as M, W or E followed by the text. The archiver and RecordsIndex use relative names such as
 * Repository, cache.index, cache.db and details.db, so each test runs inside a folder set by
 * InDir. exportFromA builds installation "a" and writes the archive; importIntoB reads it into an
 * index. Tests then compare files, boxes, progress, the describe summary of the index and the log.
 */
#include "storage/RecordArchiver.h"

#include "storage/RecordsIndex.h"
#include "storage/StorageTestSupport.h"
#include "support/ProcessState.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace velyra {
namespace {

namespace fs = std::filesystem;
using Icon = ArchiveUserInterface::Icon;
using test::ArchiveEntries;
using test::describe;
using test::InDir;
using test::RecordingArchiveUi;

// Every field except key, record name and surname is fixed or derived from the key, so entries for
// one key are equal unless those two differ.
RecordEntry entry(const std::string& key, const std::string& recordName, const std::string& surname = "") {
    RecordEntry e;
    e.key = key;
    e.recordName = recordName;
    e.surname = surname;
    e.forename = "Jo";
    e.dateOfBirth = "1970";
    e.patientId = "P-" + key;
    e.eventDateTime = "01/03/2026 14:30:05";
    e.sourceId = "card " + key;
    return e;
}

// The details.db line that formatRecordLine writes for such an entry.
std::string line(const std::string& key, const std::string& recordName) {
    return formatRecordLine(entry(key, recordName));
}

// Repository files of a record that loads: one ECG signal in format 8 whose
// samples and checksum follow from the key, two event records, and a voice.
std::map<std::string, std::string> recordFiles(const std::string& key, bool voice) {
    // Each byte of the signal is a step from -3 to 3, taken from a character of key plus "-ecg"
    // modulo 7. The running value starts at 128, and the int16 sum of the values is written into
    // the header. For key "y" the five characters give a 5-byte .dat, and the first step is 121 %
    // 7 - 3 = -1.
    std::string dat;
    int value = 128, sum = 0;
    for (char c : key + "-ecg") {
        const int step = static_cast<unsigned char>(c) % 7 - 3;
        value += step;
        sum += value;
        dat += static_cast<char>(static_cast<int8_t>(step));
    }
    std::map<std::string, std::string> files = {
        {key + ".header", key + " 1 170.66 " + std::to_string(dat.size()) + " 14:30:05 01/03/2026\r\n" + key +
                              ".dat 8 43/mV 8 127 128 " + std::to_string(static_cast<int16_t>(sum)) +
                              " 0 ZMT AED Trace\r\n"},
        {key + ".dat", dat},
        {key + ".evt", std::string("\x00\x2A\x00\x00\x00\x01\x00\x00\x00\x05\x00\x07\x00\x00\x00", 15) +
                           static_cast<char>(key.size()) + std::string("\x00\x00\x01\x00", 4)},
    };
    // The key is appended to the voice data, so the voice file of each record differs.
    if (voice) files[key + ".au"] = std::string(".snd\0\0\0\x1C\0\0\0\x03\0\0\0\x02\0\0\x10\0\0\0\0\x01\0\0\0\0", 28) + key;
    return files;
}

// The entries of a whole record, header first.
ArchiveEntries whole(const std::string& key, bool voice = false) {
    // The order is header, signal, events, then the voice when there is one, which is the order
    // export writes them in.
    const auto files = recordFiles(key, voice);
    ArchiveEntries entries = {{key + ".header", files.at(key + ".header")},
                              {key + ".dat", files.at(key + ".dat")},
                              {key + ".evt", files.at(key + ".evt")}};
    if (voice) entries.emplace_back(key + ".au", files.at(key + ".au"));
    return entries;
}

// a is taken by value and b is appended to it, keeping the order of both.
ArchiveEntries operator+(ArchiveEntries a, const ArchiveEntries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Creates the folder and writes each file under it.
void writeFiles(const std::string& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(folder);
    for (const auto& [name, content] : files) test::writeFile(folder + "/" + name, content);
}

// The expected progress sequence: an open line with message and range, one update for each step
// from 1 to range, then close. Range 3 gives five strings.
std::vector<std::string> progressFor(const std::string& message, int range) {
    std::vector<std::string> steps = {"open|Progress...|" + message + "|" + std::to_string(range)};
    for (int i = 1; i <= range; ++i) steps.push_back("update " + std::to_string(i));
    steps.push_back("close");
    return steps;
}

class RecordArchiverTest : public ::testing::Test {
protected:
    // Installation A: Subject0001 to 0003 (0003 with voice) and Ward0001; exports 0003, Ward0001, 0001.
    std::string exportFromA() {
        // Installation "a" is a subfolder of root, and this test's index files and Repository go
        // there.
        InDir a(root.path() + "/a");
        RecordsIndex index;
        // Ward is added before the records so that Ward0001 has a known type.
        index.AddRecordType("Ward");
        for (const RecordEntry& e : {entry("s1", "Subject0001", "O\"Brien"), entry("s2", "Subject0002"),
                                     entry("s3", "Subject0003"), entry("w1", "Ward0001")}) {
            // AddRecord returns 0 when the record is added.
            EXPECT_EQ(0, index.AddRecord(e));
            // Only s3 gets a voice file.
            writeFiles("Repository", recordFiles(e.key.ToStdString(), e.key == "s3"));
        }
        RecordingArchiveUi ui;
        // The save dialog is answered with the archive path; without an answer the export counts
        // as cancelled.
        ui.saveAnswer = archive;
        // Records are requested in an order other than the index's, and the archive keeps the
        // requested order.
        EXPECT_EQ(RecordArchiver::kDone, RecordArchiver(&index).ExportRecords(ui, {"s3", "w1", "s1"}));
        EXPECT_EQ(
            std::vector<std::string>{"save|Specify destination file|VelyraExportFile.vlr|VLR files (*.vlr)|*.vlr"},
            ui.dialogs);
        // A successful export raises no message box.
        EXPECT_TRUE(ui.boxes.empty());
        return root.path() + "/a";
    }

    int importIntoB(RecordingArchiveUi& ui, RecordsIndex& index) {
        // The open dialog is answered with the archive that exportFromA wrote.
        ui.openAnswer = archive;
        return RecordArchiver(&index).ImportRecords(ui);
    }

    // root is declared before archive, so root.path() is ready when archive is initialised.
    test::TempWorkDir root;
    const std::string archive = root.path() + "/export.vlr";
};

TEST_F(RecordArchiverTest, ExportWritesTheRecordsInOrderThenTheirIndexLines) {
    // Two seconds of slack on each side for the time stamps of the entries.
    const wxDateTime before = wxDateTime::Now().Subtract(wxTimeSpan::Seconds(2));
    const std::string a = exportFromA();
    const ArchiveEntries entries = test::readArchive(archive);

    // Each record's files appear in header, signal, events, voice order, records appear in the
    // requested order, and details.db comes last.
    const std::vector<std::string> expectedNames = {"s3.header", "s3.dat", "s3.evt", "s3.au", "w1.header", "w1.dat",
                                                    "w1.evt", "s1.header", "s1.dat", "s1.evt", "details.db"};
    ASSERT_EQ(expectedNames, test::entryNames(entries));
    // Every entry but the last must match the repository file of the same name byte for byte.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        EXPECT_EQ(test::readFile(a + "/Repository/" + entries[i].first), entries[i].second) << entries[i].first;
    const std::string details = formatRecordLine(entry("s3", "Subject0003")) +
                                formatRecordLine(entry("w1", "Ward0001")) +
                                formatRecordLine(entry("s1", "Subject0001", "O\"Brien"));
    EXPECT_EQ(details, entries.back().second);
    // details.db is built only for the archive and is gone from a afterwards.
    EXPECT_FALSE(fs::exists(a + "/details.db")); // no patient details stay in the working folder

    wxFileInputStream in(archive);
    wxZipInputStream zip(in);
    // Each zip entry must carry the time of the export.
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry()))
        EXPECT_TRUE(e->GetDateTime().IsBetween(before, wxDateTime::Now().Add(wxTimeSpan::Seconds(2))));
}

TEST_F(RecordArchiverTest, ImportRenumbersRecordsInTheLocalIndex) {
    const std::string a = exportFromA();
    InDir b(root.path() + "/b");
    // b's index already counts Subject up to 9, so the imported Subjects become 0010 and 0011.
    // Ward is new in b and starts at Ward0001.
    test::writeFile("cache.index", "Subject\t9\n");
    RecordsIndex index;
    RecordingArchiveUi ui;
    ASSERT_EQ(RecordArchiver::kDone, importIntoB(ui, index));

    // describe lists each type's counter, then key:name for each record in index order.
    EXPECT_EQ("Subject=11 Ward=1 | s3:Subject0010 w1:Ward0001 s1:Subject0011", describe(index));
    RecordEntry s1 = entry("s1", "Subject0011", "O\"Brien");
    // Only the record name changes on import; every other field stays as it was exported.
    EXPECT_EQ(s1, index.GetRecords()[2]); // every other field as exported
    const std::vector<RecordingArchiveUi::Box> boxes = {
        {"The following records have been added:\n\nSubject0003->Subject0010\nWard0001->Ward0001\n"
         "Subject0001->Subject0011\n",
         "Success", Icon::Information}};
    EXPECT_EQ(boxes, ui.boxes);
    EXPECT_EQ(std::vector<std::string>{"open|Specify record archive file|VLR files (*.vlr;*.zmt)|*.vlr;*.zmt"},
              ui.dialogs);

    // The extraction range is 11, one step per archive entry (10 record files and details.db), and
    // parsing has one step per record.
    std::vector<std::string> progress = progressFor("Extracting records from archive", 11);
    const std::vector<std::string> parsing = progressFor("Parsing individual records", 3);
    progress.insert(progress.end(), parsing.begin(), parsing.end());
    EXPECT_EQ(progress, ui.progressSteps);

    const std::vector<std::string> files = test::filesBelow("Repository");
    // Ten files: three for each of three records, plus s3's voice.
    EXPECT_EQ(10u, files.size());
    for (const std::string& file : files)
        EXPECT_EQ(test::readFile(a + "/Repository/" + file), test::readFile("Repository/" + file)) << file;
    EXPECT_FALSE(fs::exists("details.db"));
}

TEST_F(RecordArchiverTest, ImportingTheSameArchiveTwiceSkipsEveryRecord) {
    exportFromA();
    InDir b(root.path() + "/b");
    RecordsIndex index;
    RecordingArchiveUi first;
    ASSERT_EQ(RecordArchiver::kDone, importIntoB(first, index));
    const std::string afterFirst = describe(index);
    const std::vector<std::string> files = test::filesBelow(".");

    RecordingArchiveUi second;
    // Each key is already present, so each record raises a warning in archive order, followed by
    // one summary box.
    ASSERT_EQ(RecordArchiver::kDone, importIntoB(second, index));
    const std::string skip = " already exists in directory.\nThis entire record will be skipped.";
    const std::vector<RecordingArchiveUi::Box> boxes = {
        {"Record s3" + skip, "Import Warning", Icon::Warning},
        {"Record w1" + skip, "Import Warning", Icon::Warning},
        {"Record s1" + skip, "Import Warning", Icon::Warning},
        {"All records have been skipped", "Import Warning", Icon::Information}};
    EXPECT_EQ(boxes, second.boxes);
    EXPECT_EQ(afterFirst, describe(index));
    EXPECT_EQ(files, test::filesBelow("."));
    // The progress dialog is closed even when every record is skipped.
    EXPECT_TRUE(second.progressSteps.back() == "close");
}

TEST_F(RecordArchiverTest, ImportUpgradesOldEventAndVoiceFiles) {
    // Two device sectors: a 10-byte header, 500 bytes of records, 2 spare bytes.
    std::string oldEvents, records;
    // Each sector is 512 bytes, so two make the 1024 bytes checked below. Upgrading keeps only the
    // 500 record bytes of each sector.
    for (int s = 0; s < 2; ++s) {
        std::string sector = std::string("\x11\x11", 2) + std::string(8, 'h');
        for (int i = 0; i < 500; ++i) sector += static_cast<char>((s * 7 + i) % 251);
        records += sector.substr(10);
        oldEvents += sector + "\xEE\xEE";
    }
    ASSERT_EQ(1024u, oldEvents.size());
    // bad1's event file is cut to 1000 bytes, which is not two whole sectors, and its record is
    // refused as invalid.
    const std::string cutEvents = oldEvents.substr(0, 1000);
    const auto old1 = recordFiles("old1", false);
    const auto bad1 = recordFiles("bad1", false);
    test::writeArchive(archive, {{"old1.header", old1.at("old1.header")}, {"old1.dat", old1.at("old1.dat")},
                                 {"old1.evt", oldEvents}, {"old1.spk", std::string("\x80\x00\xFF", 3)},
                                 {"bad1.header", bad1.at("bad1.header")}, {"bad1.dat", bad1.at("bad1.dat")},
                                 {"bad1.evt", cutEvents},
                                 {"details.db", line("old1", "Subject0004") + line("bad1", "Subject0005")}},
                       true);
    InDir b(root.path() + "/b");
    // The Subject counter starts at 1, so old1 becomes Subject0002 whatever its name was in the
    // archive.
    test::writeFile("cache.index", "Subject\t1\n");
    RecordsIndex index;
    RecordingArchiveUi ui;
    test::LogCapture log;
    ASSERT_EQ(RecordArchiver::kDone, importIntoB(ui, index));

    // The old voice file is replaced by an .au file of the same key, and bad1 leaves no file
    // behind.
    EXPECT_EQ((std::vector<std::string>{"old1.au", "old1.dat", "old1.evt", "old1.header"}),
              test::filesBelow("Repository"));
    EXPECT_EQ(records, test::readFile("Repository/old1.evt"));
    EXPECT_EQ(std::string(".snd\0\0\0\x1C\0\0\0\x03\0\0\0\x02\0\0\x10\0\0\0\0\x01\0\0\0\0\0\x80\x7F", 31),
              test::readFile("Repository/old1.au"));
    EXPECT_EQ("Subject=2 | old1:Subject0002", describe(index));
    ASSERT_EQ(1u, ui.boxes.size());
    EXPECT_EQ("The following records have been added:\n\nSubject0004->Subject0002\n", ui.boxes[0].text);
    // The upgrade is logged for bad1 too, before that record is refused.
    const std::vector<std::string> expectedLog = {
        "M Upgrading old evt file", "M Converting old spk to au", "M Upgrading old evt file",
        "E bad1 can't be imported from old format.  It appears to be invalid."};
    std::vector<std::string> lines = log.lines();
    // Drops the line that the index logs when it creates its files.
    lines.erase(std::remove(lines.begin(), lines.end(), "M CREATE"), lines.end());
    EXPECT_EQ(expectedLog, lines);
}

TEST_F(RecordArchiverTest, AnInvalidArchiveChangesNothing) {
    // None of these can be read as an archive holding entries; the second one consists only of a
    // zip end record.
    const std::pair<const char*, std::string> cases[] = {
        {"not a zip archive", "these are not the records you are looking for"},
        {"a zip archive without entries", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
        {"an empty file", ""},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        test::TempWorkDir dir;
        dir.write("old.zmt", content);
        test::LogCapture log;
        RecordsIndex index;
        RecordingArchiveUi ui;
        ui.openAnswer = "old.zmt";
        EXPECT_EQ(RecordArchiver::kInvalidArchive, RecordArchiver(&index).ImportRecords(ui));
        const std::vector<RecordingArchiveUi::Box> boxes = {
            {"Record old.zmt can't be imported.\nIt appears to be invalid.", "Import Error", Icon::Warning}};
        EXPECT_EQ(boxes, ui.boxes);
        // The log text is matched exactly, including its spacing.
        EXPECT_EQ((std::vector<std::string>{"M CREATE", "E old.zmt can't be imported .  It appears to be invalid."}),
                  log.lines());
        // No progress dialog opens for an archive that cannot be read.
        EXPECT_TRUE(ui.progressSteps.empty());
        // Only the index files appear next to the archive, and nothing is extracted.
        EXPECT_EQ((std::vector<std::string>{"cache.db", "cache.index", "old.zmt"}), test::filesBelow("."));
    }
}

// What an import leaves in a working directory "b" next to the archive.
TEST_F(RecordArchiverTest, ImportKeepsWholeRecordsOnlyAndNeverWritesOutsideItsFolders) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> before; // below b
        ArchiveEntries archive;
        std::string damaged;                  // entry whose stored data is altered, or "end" for an
                                              // end record that claims one entry more than there are
        std::vector<std::string> files;       // below b, apart from the index files
        std::vector<std::string> boxes;       // "caption: text"
        std::string index;
        std::vector<std::string> log;         // every line but the index's "CREATE"
    };
    // Its records start like an old file too: a second upgrade would find it invalid.
    const std::string oldSector = std::string("\x11\x11", 2) + std::string(8, 'h') + std::string("\x11\x11", 2) +
                                  std::string(498, 'r') + std::string(2, 's');
    // What a successful import of y leaves, sorted as filesBelow returns it.
    const std::vector<std::string> y = {"Repository/y.dat", "Repository/y.evt", "Repository/y.header"};
    // y comes second in details so its name there is Subject0002; b's empty index renumbers it
    // Subject0001.
    const std::string yAdded = "Success: The following records have been added:\n\nSubject0002->Subject0001\n";
    const std::string allSkipped = "Import Warning: All records have been skipped";
    // Builds details.db with one line per key, numbered Subject0001, Subject0002 and so on in key
    // order.
    const auto details = [](const std::vector<std::string>& keys) {
        std::string text;
        for (std::size_t i = 0; i < keys.size(); ++i)
            text += line(keys[i], "Subject000" + std::to_string(i + 1));
        return ArchiveEntries{{"details.db", text}};
    };
    // Sorted so the result can be compared with filesBelow.
    const auto with = [](std::vector<std::string> files, std::vector<std::string> more) {
        files.insert(files.end(), more.begin(), more.end());
        std::sort(files.begin(), files.end());
        return files;
    };
    // A record k that is already there: its files and its index entry.
    std::map<std::string, std::string> existing;
    // k's files and index entry are set up as if an earlier import had brought them in.
    for (const auto& [name, content] : recordFiles("k", true)) existing["Repository/" + name] = content;
    existing["cache.index"] = "Subject\t1\n";
    existing["cache.db"] = line("k", "Subject0001");
    const std::vector<std::string> kFiles = {"Repository/k.au", "Repository/k.dat", "Repository/k.evt",
                                             "Repository/k.header"};
    ArchiveEntries xUnsafe = whole("x");
    std::string yWithPath = recordFiles("y", false).at("y.header");
    // Replaces the signal file name in y's header with an absolute path.
    yWithPath.replace(yWithPath.find("y.dat"), 5, "/etc/passwd");
    ArchiveEntries tabInField = whole("y") + ArchiveEntries{{"details.db", line("y", "Subject0001")}};
    // A tab inside the forename field of y's details line.
    tabInField.back().second.replace(tabInField.back().second.find("Jo"), 2, "J\to");
    ArchiveEntries nulInField = whole("y") + ArchiveEntries{{"details.db", line("y", "Subject0001")}};
    // Built with an explicit length so the NUL byte stays in the string.
    nulInField.back().second.replace(nulInField.back().second.find("Jo"), 2, std::string("J\0o", 3));
    std::string fiftyLines;
    // Fifty lines for key y named Ward1000 to Ward1049; only the first line counts.
    for (int i = 0; i < 50; ++i) fiftyLines += line("y", "Ward" + std::to_string(1000 + i));
    // A record is taken only when its header, its signal and its details line are all present and
    // valid. A file already in the repository blocks the whole record, files without a details
    // line are removed, details lines without files are dropped, and a details.db already in b is
    // never read.
    std::vector<Case> cases = {
        {"a record already in the repository leaves no part of the archive's copy", {{"Repository/x.dat", "mine"}},
         whole("x") + whole("y") + details({"x", "y"}), "", with(y, {"Repository/x.dat"}),
         {"Import Warning: Record x already exists in directory.\nThis entire record will be skipped.", yAdded},
         "Subject=1 | y:Subject0001", {}},
        {"an archive of an existing key's old voice and an entry line changes nothing", existing,
         {{"k.spk", std::string(1028, 'v')}, {"details.db", line("k", "Subject0001")}}, "", kFiles,
         {"Import Warning: Record k already exists in directory.\nThis entire record will be skipped.", allSkipped},
         "Subject=1 | k:Subject0001", {}},
        {"index lines without files and files without index lines", {},
         whole("y") + whole("z") + details({"ghost", "y"}), "", y, {yAdded}, "Subject=1 | y:Subject0001",
         {"M Mismatch betweeen details.db and actual files included in .zmt file",
          "W Record z has no entry in details.db; its files were removed"}},
        {"fifty entry lines of one record give one index entry", {},
         whole("y") + ArchiveEntries{{"details.db", fiftyLines}}, "", y,
         {"Success: The following records have been added:\n\nWard1000->Ward0001\n"}, "Subject=0 Ward=1 | y:Ward0001",
         {"W Ignored 49 further lines of details.db for records it already listed"}},
        {"a damaged entry skips its record", {}, whole("x") + whole("y") + details({"x", "y"}), "x.dat", y,
         {"Import Error: Record x could not be extracted from the archive.\nThis entire record will be skipped.",
          yAdded},
         "Subject=1 | y:Subject0001", {"E Couldn't extract x.dat from archive.vlr"}},
        {"a record whose entries are apart is upgraded once", {},
         ArchiveEntries{whole("x")[0]} + whole("y") + ArchiveEntries{whole("x")[1], {"x.evt", oldSector}} +
             details({"x", "y"}),
         "", with(y, {"Repository/x.dat", "Repository/x.evt", "Repository/x.header"}),
         {"Success: The following records have been added:\n\nSubject0001->Subject0001\nSubject0002->Subject0002\n"},
         "Subject=2 | x:Subject0001 y:Subject0002", {"M Upgrading old evt file"}},
        {"an archive that ends before its last entry", {}, whole("y"), "end", {},
         {"Import Error: Record archive.vlr can't be imported.\nIt appears to be invalid."}, "Subject=0 |",
         {"E archive.vlr ended before all its entries were read",
          "W Record y has no entry in details.db; its files were removed",
          "E archive.vlr can't be imported .  It appears to be invalid."}},
        {"an entry list left by an earlier command is never read", {{"details.db", line("y", "Ward0001")}},
         whole("y"), "", {}, {allSkipped}, "Subject=0 |",
         {"W Record y has no entry in details.db; its files were removed"}},
        {"a header alone", {}, ArchiveEntries{whole("y")[0]} + details({"y"}), "", {}, {allSkipped}, "Subject=0 |",
         {"E Record y can't be imported: the archive holds no y.dat"}},
        {"a signal file alone", {}, ArchiveEntries{whole("y")[1]} + details({"y"}), "", {}, {allSkipped},
         "Subject=0 |", {"E Record y can't be imported: the archive holds no y.header"}},
        {"a header naming a file that is not its own", {},
         ArchiveEntries{{"y.header", yWithPath}, whole("y")[1], whole("y")[2]} + details({"y"}), "", {},
         {allSkipped}, "Subject=0 |",
         {"E Record y can't be imported: its header names the signal file \"/etc/passwd\" instead of its own y.dat"}},
        {"a link entry", {},
         ArchiveEntries{whole("y")[0], {std::string(test::kLinkEntryPrefix) + "y.dat", "/etc/passwd"}, whole("y")[2]} +
             whole("z") + details({"y", "z"}),
         "", {"Repository/z.dat", "Repository/z.evt", "Repository/z.header"},
         {"Success: The following records have been added:\n\nSubject0002->Subject0001\n"}, "Subject=1 | z:Subject0001",
         {"E Refused archive entry \"y.dat\": a link. Record y is skipped."}},
        {"a signal file longer than its header states", {},
         ArchiveEntries{whole("y")[0], {"y.dat", whole("y")[1].second + "+"}, whole("y")[2]} + details({"y"}), "", {},
         {allSkipped}, "Subject=0 |", {"E Record y can't be imported: its signal file holds 6 bytes, not the 5 its header states"}},
        {"a tab inside an entry field refuses the line", {}, tabInField, "", {}, {allSkipped}, "Subject=0 |",
         {"E Refused 1 lines of details.db: too long, or a tab or NUL inside a field",
          "W Record y has no entry in details.db; its files were removed"}},
        {"a NUL inside an entry field refuses the line", {}, nulInField, "", {}, {allSkipped}, "Subject=0 |",
         {"E Refused 1 lines of details.db: too long, or a tab or NUL inside a field",
          "W Record y has no entry in details.db; its files were removed"}},
    };
    // Each of these names replaces x.dat; any directory part, parent step or drive prefix makes
    // the whole of x skipped while y is still imported.
    for (const char* unsafe :
         {"../x.dat", "sub/x.dat", "..\\x.dat", "C:x.dat", "C:\\x.dat", "../../b/Repository/x.dat"}) {
        cases.push_back({std::string("the unsafe entry name ") + unsafe, {},
                         ArchiveEntries{xUnsafe[0], {unsafe, xUnsafe[1].second}, xUnsafe[2]} + whole("y") +
                             details({"x", "y"}),
                         "", y, {yAdded}, "Subject=1 | y:Subject0001",
                         {std::string("E Refused archive entry \"") + unsafe +
                          "\": only a bare file name may be extracted. Record x is skipped."}});
    }
    // Each case gets its own folder, with b beneath it and the archive beside b.
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const std::string folder = root.path() + "/case" + std::to_string(n);
        fs::create_directories(folder + "/b");
        for (const auto& [path, content] : c.before) {
            fs::create_directories(fs::path(folder + "/b/" + path).parent_path());
            test::writeFile(folder + "/b/" + path, content);
        }
        test::writeArchive(folder + "/archive.vlr", c.archive);
        // The first byte of the entry's data is flipped where it appears in the archive bytes, so
        // extraction fails for that entry alone.
        if (!c.damaged.empty()) {
            std::string bytes = test::readFile(folder + "/archive.vlr");
            for (const auto& [name, content] : c.archive)
                if (name == c.damaged) bytes[bytes.find(content)] ^= 0x20;
            if (c.damaged == "end") {
                const std::size_t end = bytes.size() - 22; // entry counts at 8 and 10, little-endian
                // Raising both entry counts makes the end record claim one more entry than the
                // archive holds.
                ++bytes[end + 8];
                ++bytes[end + 10];
            }
            test::writeFile(folder + "/archive.vlr", bytes);
        }
        InDir b(folder + "/b");
        test::LogCapture log;
        RecordsIndex index;
        RecordingArchiveUi ui;
        // The archive is named relative to b, one level up.
        ui.openAnswer = "../archive.vlr";
        // Import reports kDone even when every record fails; the failures show in boxes and the
        // log.
        EXPECT_EQ(RecordArchiver::kDone, RecordArchiver(&index).ImportRecords(ui));

        std::vector<std::string> files;
        for (const std::string& f : test::filesBelow(folder)) {
            // Index files are left out and paths below b lose their prefix, so any file written
            // outside b would show up with its own path.
            if (f == "archive.vlr" || f == "b/cache.index" || f == "b/cache.db") continue;
            files.push_back(f.substr(0, 2) == "b/" ? f.substr(2) : f);
        }
        EXPECT_EQ(c.files, files);
        std::vector<std::string> boxes;
        for (const auto& box : ui.boxes) boxes.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_EQ(c.index, describe(index));
        std::vector<std::string> lines = log.lines();
        lines.erase(std::remove(lines.begin(), lines.end(), "M CREATE"), lines.end());
        EXPECT_EQ(c.log, lines);
        // The first case also checks that the existing x.dat still holds its old content.
        if (c.name.find("already") != std::string::npos) {
            EXPECT_EQ("mine", test::readFile("Repository/x.dat"));
        }
    }
}

TEST_F(RecordArchiverTest, ImportStopsWhenTheRepositoryCannotBeCreated) {
    test::writeArchive(archive, whole("y") + ArchiveEntries{{"details.db", line("y", "Subject0001")}});
    InDir b(root.path() + "/b");
    // A plain file named Repository blocks creating the folder.
    test::writeFile("Repository", "a file in the way");
    test::LogCapture log;
    RecordsIndex index;
    RecordingArchiveUi ui;
    EXPECT_EQ(RecordArchiver::kNoRepository, importIntoB(ui, index));
    EXPECT_TRUE(log.has("E Failed to create Repository Directory"));
    EXPECT_TRUE(ui.boxes.empty());
    // Range 4 is the archive's entries, three files and details.db; import stops after the first
    // step.
    EXPECT_EQ((std::vector<std::string>{"open|Progress...|Extracting records from archive|4", "update 1", "close"}),
              ui.progressSteps);
    EXPECT_EQ("Subject=0 |", describe(index));
    // Nothing is extracted, and the index files are only created.
    EXPECT_EQ((std::vector<std::string>{"Repository", "cache.db", "cache.index"}), test::filesBelow("."));
}

TEST_F(RecordArchiverTest, ExportTakesEachRecordOnceAndLogsAMissingHeader) {
    InDir a(root.path() + "/a");
    RecordsIndex index;
    ASSERT_EQ(0, index.AddRecord(entry("k", "Subject0001")));
    ASSERT_EQ(0, index.AddRecord(entry("nohdr", "Subject0002")));
    writeFiles("Repository", recordFiles("k", false));
    writeFiles("Repository", {{"nohdr.dat", "d"}, {"nohdr.evt", "e"}});
    test::LogCapture log;
    RecordingArchiveUi ui;
    ui.saveAnswer = archive;
    // Key k is requested twice but exported once; nohdr is exported without a header.
    ASSERT_EQ(RecordArchiver::kDone, RecordArchiver(&index).ExportRecords(ui, {"k", "nohdr", "k"}));

    const ArchiveEntries entries = test::readArchive(archive);
    EXPECT_EQ((std::vector<std::string>{"k.header", "k.dat", "k.evt", "nohdr.dat", "nohdr.evt", "details.db"}),
              test::entryNames(entries));
    // One details line for each distinct key, in request order.
    EXPECT_EQ(line("k", "Subject0001") + line("nohdr", "Subject0002"), entries.back().second);
    EXPECT_EQ(std::vector<std::string>{"W Couldn't find expected header file: nohdr"}, log.lines());
}

TEST_F(RecordArchiverTest, AFailedExportLeavesNoArchiveAndKeepsAnEarlierOne) {
    InDir a(root.path() + "/a");
    RecordsIndex index;
    ASSERT_EQ(0, index.AddRecord(entry("k", "Subject0001")));
    std::string noise;
    uint32_t state = 12345;
    // 100000 bytes from a linear congruential generator, which compress poorly, so the archive
    // passes the 20 kB limit.
    for (int i = 0; i < 100000; ++i) noise += static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    writeFiles("Repository", {{"k.header", "h"}, {"k.dat", noise}});
    test::writeFile(archive, "the previous archive");

    test::LogCapture log;
    RecordingArchiveUi full;
    full.saveAnswer = archive;
    int result;
    {
        // Limits the size of files this process writes while the scope lasts; the test is skipped
        // where no limit can be set.
        const test::ScopedFileSizeLimit fullDisk(20000); // a full disk after 20 kB
        if (!fullDisk.applied()) GTEST_SKIP() << "no limit of file sizes here";
        result = RecordArchiver(&index).ExportRecords(full, {"k"});
    }

    EXPECT_EQ(RecordArchiver::kArchiveNotWritten, result);
    // The failed export leaves the earlier archive as it was.
    EXPECT_EQ("the previous archive", test::readFile(archive));
    // No other file remains beside export.vlr.
    EXPECT_EQ(std::set<std::string>{"export.vlr"}, root.entries(".", "export.vlr")) << "no temporary file left";
    const std::vector<RecordingArchiveUi::Box> boxes = {
        {"Records could not be exported to " + archive + ".\nNo archive was written.", "Export Error", Icon::Error}};
    EXPECT_EQ(boxes, full.boxes);
    EXPECT_TRUE(log.has("E Couldn't write archive " + archive + " (Repository/k.dat)"));

    RecordingArchiveUi nowhere;
    // A destination folder that does not exist also fails, and nothing is created on the way.
    nowhere.saveAnswer = "no/such/folder/out.vlr";
    EXPECT_EQ(RecordArchiver::kArchiveNotWritten, RecordArchiver(&index).ExportRecords(nowhere, {"k"}));
    ASSERT_EQ(1u, nowhere.boxes.size());
    EXPECT_EQ("Export Error", nowhere.boxes[0].caption);
    EXPECT_FALSE(fs::exists("no"));
}

// A link named details.db must not carry patient details anywhere, on export or on import.
TEST_F(RecordArchiverTest, DetailsAreNeverWrittenThroughALinkNorLeftBehind) {
    if (!test::posixFileSystem()) GTEST_SKIP() << "symbolic links are not for everyone here";
    const std::string target = root.path() + "/elsewhere.txt";
    test::writeFile(target, "someone else's file");
    fs::create_directories(root.path() + "/a");
    // a's details.db is a link to another file.
    fs::create_symlink(target, root.path() + "/a/details.db");
    exportFromA();
    EXPECT_EQ("someone else's file", test::readFile(target));
    // After the export, details.db in a is gone, as a link or as a file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.path() + "/a/details.db")));

    fs::create_directories(root.path() + "/b");
    // b gets a link of the same name before the import.
    fs::create_symlink(target, root.path() + "/b/details.db");
    InDir b(root.path() + "/b");
    RecordsIndex index;
    RecordingArchiveUi ui;
    ASSERT_EQ(RecordArchiver::kDone, importIntoB(ui, index));
    // b's index starts empty, so numbering begins at 1 for each type.
    EXPECT_EQ("Subject=2 Ward=1 | s3:Subject0001 w1:Ward0001 s1:Subject0002", describe(index));
    EXPECT_EQ("someone else's file", test::readFile(target));
    EXPECT_FALSE(fs::exists(fs::symlink_status("details.db")));
}

TEST_F(RecordArchiverTest, CancelledDialogsChangeNothing) {
    InDir a(root.path() + "/a");
    RecordsIndex index;
    RecordingArchiveUi ui;
    // With no save answer the dialog counts as cancelled.
    EXPECT_EQ(RecordArchiver::kCancelled, RecordArchiver(&index).ExportRecords(ui, {"k"}));
    ui.openAnswer = "absent.vlr";
    // A path to a missing file is treated like a cancelled dialog, and so is an empty answer.
    EXPECT_EQ(RecordArchiver::kCancelled, RecordArchiver(&index).ImportRecords(ui));
    ui.openAnswer = "";
    EXPECT_EQ(RecordArchiver::kCancelled, RecordArchiver(&index).ImportRecords(ui));
    // All three calls showed a dialog, and none raised a box.
    EXPECT_EQ(3u, ui.dialogs.size());
    EXPECT_TRUE(ui.boxes.empty());
    // Only the index files are created; there is no Repository and no archive.
    EXPECT_EQ((std::vector<std::string>{"cache.db", "cache.index"}), test::filesBelow("."));
}

} // namespace
} // namespace velyra
