// The archive's own zip writing and whole-entry reading: what the export
// writes, other zip readers take; what the import reads whole, it reads only
// when every check holds, else it declines and the zip stream decides.
#include "storage/ParallelDeflate.h"
#include "storage/ZipArchiveWriter.h"
#include "storage/ZipEntryInflater.h"

#include "storage/StorageTestSupport.h"
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velyra {
namespace {

namespace fs = std::filesystem;

std::string noise(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// Format-8 differences of a slow wave: what the signal files hold, and deflate shrinks.
std::string wave(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i / 40) % 2 ? 1 : -1);
    return bytes;
}

struct ReadBack {
    std::string name, content;
    bool verified; // size and CRC checked by the reader
};

// Every entry through the toolkit's zip stream, which checks size and CRC at the end.
std::vector<ReadBack> readWithToolkit(const std::string& path) {
    std::vector<ReadBack> entries;
    wxFileInputStream in(path);
    wxZipInputStream zip(in);
    for (std::unique_ptr<wxZipEntry> e(zip.GetNextEntry()); e; e.reset(zip.GetNextEntry())) {
        std::string content;
        char buffer[8192];
        while (zip.IsOk()) {
            zip.Read(buffer, sizeof buffer);
            content.append(buffer, zip.LastRead());
        }
        entries.push_back({e->GetInternalName().ToStdString(), content, zip.GetLastError() == wxSTREAM_EOF});
    }
    return entries;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // Writes the contents as entries "e0.dat", "e1.dat"... deflated on the
    // workers (or streamed when too large to hold), with Zip64 records from
    // that offset on.
    void writeArchive(const std::vector<std::string>& contents, std::uint64_t zip64From = 0xFFFFFFFFu) {
        std::vector<wxString> paths;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            paths.push_back(dir.path() + "/e" + std::to_string(i) + ".dat");
            test::writeFile(paths.back().ToStdString(), contents[i]);
        }
        wxFile file(archive, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        ZipArchiveWriter zip(file, zip64From);
        ParallelDeflate deflater(paths, 6);
        const wxDateTime when(1, wxDateTime::Mar, 2026, 14, 30, 6);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const ParallelDeflate::Result result = deflater.next();
            const wxString name = "e" + std::to_string(i) + ".dat";
            if (result.outcome == ParallelDeflate::Outcome::TooLargeToHold)
                ASSERT_TRUE(zip.addFileStreamed(name, when, paths[i], 6));
            else
                ASSERT_TRUE(result.outcome == ParallelDeflate::Outcome::Ready && zip.add(name, when, result.data));
        }
        ASSERT_TRUE(zip.finish());
    }

    test::TempWorkDir dir;
    const std::string archive = dir.path() + "/out.vlr";
};

TEST_F(ZipArchiveTest, WhatIsWrittenOtherZipReadersTakeWhole) {
    const std::string large(ParallelDeflate::kLargestWhole + 1000, 'v'); // streamed through zlib
    const std::vector<std::string> contents = {"", "h", wave(40000), noise(5000, 7), large, std::string(70000, 'x')};
    struct Case {
        const char* name;
        std::uint64_t zip64From;
    };
    for (const Case& c : {Case{"plain records", 0xFFFFFFFFu}, Case{"Zip64 offsets and end record", 0}}) {
        SCOPED_TRACE(c.name);
        writeArchive(contents, c.zip64From);
        const std::vector<ReadBack> read = readWithToolkit(archive);
        ASSERT_EQ(contents.size(), read.size());
        for (std::size_t i = 0; i < contents.size(); ++i) {
            EXPECT_EQ("e" + std::to_string(i) + ".dat", read[i].name);
            EXPECT_TRUE(read[i].content == contents[i]) << read[i].name;
            EXPECT_TRUE(read[i].verified) << read[i].name;
        }
        if (test::shellCommandsRun()) { // Info-ZIP's own check too, where it is at hand
            const test::CommandResult unzip = test::runCommand("unzip -tq '" + archive + "'");
            EXPECT_EQ(0, unzip.status) << unzip.out;
        }
    }
    // Incompressible bytes are stored, the rest deflated, and the archive is smaller than its files.
    if (test::shellCommandsRun()) {
        const test::CommandResult listing =
            test::runCommand("unzip -Zv '" + archive + "' | grep 'compression method'");
        EXPECT_EQ(contents.size(), static_cast<std::size_t>(std::count(listing.out.begin(), listing.out.end(), '\n')));
        EXPECT_NE(std::string::npos, listing.out.find("stored")) << listing.out;
    }
    EXPECT_LT(fs::file_size(archive), large.size() / 10);
}

TEST_F(ZipArchiveTest, EntriesComeBackInTheirOrderWhateverFinishesFirst) {
    // Large entries first, so later small ones are ready before them.
    std::vector<wxString> paths;
    std::vector<std::string> contents;
    for (int i = 0; i < 12; ++i) {
        contents.push_back(i % 3 == 0 ? wave(3000000) + std::to_string(i) : noise(100 + i, i));
        paths.push_back(dir.path() + "/f" + std::to_string(i));
        test::writeFile(paths.back().ToStdString(), contents.back());
    }
    paths.push_back(dir.path() + "/missing");
    paths.push_back(dir.path()); // a folder
    ParallelDeflate deflater(paths, 6);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        ParallelDeflate::Result result = deflater.next();
        ASSERT_EQ(ParallelDeflate::Outcome::Ready, result.outcome) << i;
        EXPECT_EQ(contents[i].size(), result.data.size) << i;
        EXPECT_EQ(i % 3 == 0, result.data.deflated) << i;
    }
    EXPECT_EQ(ParallelDeflate::Outcome::Unreadable, deflater.next().outcome);
    EXPECT_EQ(ParallelDeflate::Outcome::Unreadable, deflater.next().outcome);
}

TEST_F(ZipArchiveTest, WholeEntryReadingDeclinesWhateverDoesNotHold) {
    const std::string content = wave(20000);
    writeArchive({content});
    const std::string good = test::readFile(archive);
    const std::size_t directory = good.size() - 22 - (46 + 6); // one entry "e0.dat", no comment
    const auto flip = [](std::size_t at) { return [at](std::string& bytes) { bytes[at] ^= 0x01; }; };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage; // none: as written
    };
    const std::vector<Case> cases = {
        {"as written", nullptr},
        {"local header magic", flip(0)},
        {"local method", flip(8)},
        {"local name", flip(30)},
        {"deflated data", flip(30 + 6 + 10)},
        {"CRC in the directory", flip(directory + 16)},
        {"packed size in the directory, cut short", [&](std::string& bytes) { bytes.replace(directory + 20, 4, std::string("\x08\0\0\0", 4)); }},
        {"size in the directory", flip(directory + 24)},
        {"offset in the directory", flip(directory + 42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        if (c.damage) c.damage(bytes);
        test::writeFile(archive, bytes);
        wxFileInputStream in(archive);
        wxZipInputStream zip(in);
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        ASSERT_TRUE(entry); // the directory still reads: the entry is up to the inflater
        for (const bool readAhead : {false, true}) {
            ZipEntryInflater inflater(archive, readAhead);
            const std::uint8_t* bytes = inflater.read(*entry, 0);
            EXPECT_EQ(!c.damage, bytes != nullptr) << "read ahead: " << readAhead;
            if (bytes) {
                EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes), inflater.size()) == content);
            }
        }
    }
    // An entry larger than a whole buffer is left to the zip stream, so memory stays bounded.
    writeArchive({std::string(ZipEntryInflater::kLargestWhole + 1, 'v')});
    wxFileInputStream in(archive);
    wxZipInputStream zip(in);
    std::unique_ptr<wxZipEntry> large(zip.GetNextEntry());
    ASSERT_TRUE(large);
    EXPECT_EQ(nullptr, ZipEntryInflater(archive, true).read(*large, 0));
}

} // namespace
} // namespace velyra
