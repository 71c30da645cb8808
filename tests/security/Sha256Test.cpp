#include "security/Sha256.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

// Published FIPS 180-4 example digests; the long case spans several read pieces.
TEST(Sha256, BytesAndFilesGiveThePublishedDigests) {
    const struct {
        std::string bytes;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    test::TempWorkDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(c.hex, HexText(Sha256Digest(c.bytes))) << c.bytes.size();
        dir.write("f.bin", c.bytes);
        EXPECT_EQ(c.hex, Sha256HexOfFile(dir.path() + "/f.bin")) << c.bytes.size();
    }
    EXPECT_EQ("", Sha256HexOfFile(dir.path() + "/missing.bin"));
}

} // namespace
} // namespace velyra
