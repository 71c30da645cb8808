#include "security/Password.h"
#include "security/PasswordStore.h"
#include "wxUtility/md5.h"

#include "support/ProcessState.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/app.h>
#include <wx/regex.h>

#include <sys/stat.h>

#include <cstdlib>

namespace velyra {
namespace {

TEST(Md5, MatchesTheRfcTestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(digest, Md5HexDigest(text)) << text;
}

class PasswordStore : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
    std::unique_ptr<wxFileConfig> config_ = makeConfig();

    std::unique_ptr<wxFileConfig> makeConfig() const {
        return std::make_unique<wxFileConfig>("velyra", "", dir_.path() + "/settings.ini", "",
                                              wxCONFIG_USE_LOCAL_FILE);
    }
};

TEST_F(PasswordStore, DefaultPasswordAppliesToAnEmptyStore) {
    EXPECT_TRUE(CheckPassword(config_.get(), "kumquats"));
    EXPECT_FALSE(CheckPassword(config_.get(), "Kumquats"));
    EXPECT_FALSE(CheckPassword(config_.get(), ""));
    EXPECT_EQ("w3m.qz9p", DefaultSalt());
}

TEST_F(PasswordStore, NewPasswordReplacesTheOldOneAcrossRestarts) {
    ASSERT_TRUE(SetPassword(config_.get(), "lime tree"));
    EXPECT_FALSE(CheckPassword(config_.get(), "kumquats"));
    EXPECT_TRUE(CheckPassword(config_.get(), "lime tree"));

    config_.reset();
    const auto reopened = makeConfig(); // a new run reads the file again
    EXPECT_TRUE(CheckPassword(reopened.get(), "lime tree"));
    wxString salt, digest;
    ASSERT_TRUE(reopened->Read("seq_sd", &salt));
    ASSERT_TRUE(reopened->Read("seq_pwd", &digest));
    EXPECT_TRUE(wxRegEx("^[<-y]{8}$").Matches(salt)) << salt;
    EXPECT_TRUE(wxRegEx("^[0-9a-f]{32}$").Matches(digest)) << digest;
}

// A store that cannot be written keeps the old password working.
TEST_F(PasswordStore, FailedWriteKeepsTheOldPair) {
    class ReadOnlyConfig : public wxFileConfig {
    public:
        using wxFileConfig::wxFileConfig;
        bool Flush(bool) override { return false; }
    };
    ReadOnlyConfig config("velyra", "", dir_.path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE);
    EXPECT_FALSE(SetPassword(&config, "lime tree"));
    EXPECT_TRUE(CheckPassword(&config, "kumquats"));
    EXPECT_FALSE(CheckPassword(&config, "lime tree"));
}

// Whoever can read the store can try passwords against its digest offline:
// it is its owner's alone, whatever the umask, also when an earlier version
// left it readable to others.
TEST(PasswordStoreFile, IsReadableByItsOwnerOnly) {
    if (!test::posixFileSystem()) GTEST_SKIP() << "the store is the registry here, not a file";
    test::TempWorkDir home;
    // HOME, the umask and the application (whose standard paths place the
    // store) are the process's: all are put back whatever happens.
    const test::ScopedEnv homeHere("HOME", home.path().c_str());
    struct Restore {
        mode_t umask = ::umask(022);
        wxAppConsole* app = wxAppConsole::GetInstance();
        ~Restore() {
            wxAppConsole::SetInstance(app);
            ::umask(umask);
        }
    } restore;
    wxAppConsole app;
    wxAppConsole::SetInstance(&app);
    const std::string path = home.path() + "/.velyratest";
    auto mode = [&path] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };

    {
        const std::unique_ptr<wxConfigBase> store = OpenPasswordStore("velyratest");
        ASSERT_TRUE(SetPassword(store.get(), "secret"));
    }
    EXPECT_EQ(0600, mode());
    EXPECT_TRUE(CheckPassword(OpenPasswordStore("velyratest").get(), "secret"));

    ASSERT_EQ(0, ::chmod(path.c_str(), 0644));
    {
        const std::unique_ptr<wxConfigBase> store = OpenPasswordStore("velyratest");
        EXPECT_EQ(0600, mode()) << "an old readable store is closed at once";
        ASSERT_TRUE(SetPassword(store.get(), "other"));
    }
    EXPECT_EQ(0600, mode());
    EXPECT_TRUE(CheckPassword(OpenPasswordStore("velyratest").get(), "other"));
}

} // namespace
} // namespace velyra
