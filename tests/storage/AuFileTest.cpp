#include "storage/AuFile.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

const std::string kHeaderFor3 = std::string("\x2E\x73\x6E\x64" "\0\0\0\x1C" "\0\0\0\x03" "\0\0\0\x02" "\0\0\x10\0" "\0\0\0\x01" "\0\0\0\0", 28);

TEST(AuFile, WritesSunAudioWithSignedSamples) {
    test::TempWorkDir dir;
    ASSERT_TRUE(writeAuFile("voice.au", {128, 0, 255}));
    EXPECT_EQ(kHeaderFor3 + std::string("\x00\x80\x7F", 3), dir.read("voice.au"));
    EXPECT_FALSE(writeAuFile("missing-folder/voice.au", {1}));
}

TEST(AuFile, ConvertsAnOldVoiceFileInPlace) {
    test::TempWorkDir dir;
    dir.write("Repository/AED1.spk", std::string("\x80\x00\xFF", 3));
    ASSERT_TRUE(convertSpkToAu("Repository/AED1.spk"));
    EXPECT_FALSE(dir.exists("Repository/AED1.spk"));
    EXPECT_EQ(kHeaderFor3 + std::string("\x00\x80\x7F", 3), dir.read("Repository/AED1.au"));
    EXPECT_FALSE(convertSpkToAu("Repository/absent.spk"));
}

} // namespace
} // namespace velyra
