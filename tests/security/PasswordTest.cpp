#include "security/Password.h"
#include "security/PasswordAttempts.h"
#include "security/PasswordHash.h"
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
    EXPECT_FALSE(reopened->HasEntry("seq_sd")) << "the slow hash carries its own salt";
    reopened->SetExpandEnvVars(false);
    wxString hash;
    ASSERT_TRUE(reopened->Read("seq_pwd", &hash));
    // Argon2id at no less than 64 MiB and three passes: the cost of every guess.
    wxRegEx form("^\\$argon2id\\$v=19\\$m=([0-9]+),t=([0-9]+),p=1\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$");
    ASSERT_TRUE(form.Matches(hash)) << hash;
    EXPECT_GE(wxAtol(form.GetMatch(hash, 1)), 65536);
    EXPECT_GE(wxAtol(form.GetMatch(hash, 2)), 3);
    EXPECT_FALSE(CheckPassword(reopened.get(), "lime tre"));
}

TEST_F(PasswordStore, BuiltInPasswordIsToldApartWhereverItIsStored) {
    EXPECT_EQ(PasswordCheck::RightBuiltIn, VerifyPassword(config_.get(), "kumquats"));
    EXPECT_EQ(PasswordCheck::Wrong, VerifyPassword(config_.get(), "kumquats "));
    // A user who "changed" it to the same text is no safer.
    ASSERT_TRUE(SetPassword(config_.get(), "kumquats"));
    EXPECT_EQ(PasswordCheck::RightBuiltIn, VerifyPassword(config_.get(), "kumquats"));
    ASSERT_TRUE(SetPassword(config_.get(), "lime"));
    EXPECT_EQ(PasswordCheck::Right, VerifyPassword(config_.get(), "lime"));
    EXPECT_EQ(PasswordCheck::Wrong, VerifyPassword(config_.get(), "kumquats"));
}

// A store an earlier version wrote (salt and MD5) still opens, and the first
// right entry replaces it with the slow hash; a wrong one changes nothing.
TEST_F(PasswordStore, EarlierMd5StoreIsUpgradedOnTheNextRightEntry) {
    const wxString salt = "Ab<cd;yx";
    config_->Write("seq_sd", salt);
    config_->Write("seq_pwd", wxString(Md5HexDigest(std::string(salt.utf8_str()) + "\xc3\xa7" "ay")));
    ASSERT_TRUE(config_->Flush());
    const std::string before = dir_.read("settings.ini");

    EXPECT_FALSE(CheckPassword(config_.get(), "cay"));
    EXPECT_EQ(before, dir_.read("settings.ini"));

    EXPECT_EQ(PasswordCheck::Right, VerifyPassword(config_.get(), wxString::FromUTF8("\xc3\xa7" "ay")));
    config_.reset();
    const auto reopened = makeConfig();
    EXPECT_FALSE(reopened->HasEntry("seq_sd"));
    reopened->SetExpandEnvVars(false);
    wxString stored;
    ASSERT_TRUE(reopened->Read("seq_pwd", &stored));
    EXPECT_TRUE(IsSlowPasswordHash(std::string(stored.utf8_str()))) << stored;
    EXPECT_TRUE(CheckPassword(reopened.get(), wxString::FromUTF8("\xc3\xa7" "ay")));
    EXPECT_FALSE(CheckPassword(reopened.get(), "cay"));
}

// The hash's text is full of "$": environment variables of those names must
// not be read into it.
TEST_F(PasswordStore, StoredHashIsReadVerbatim) {
    ASSERT_TRUE(SetPassword(config_.get(), "lime"));
    const test::ScopedEnv v("v", "19"), m("m", "1"), argon("argon2id", "x");
    EXPECT_TRUE(CheckPassword(config_.get(), "lime"));
    config_.reset();
    EXPECT_TRUE(CheckPassword(makeConfig().get(), "lime"));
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

TEST(PasswordAttempts, EachWrongEntryDoublesTheWaitUpToAMinute) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const std::pair<int, milliseconds> delays[] = {{0, seconds(0)},  {1, seconds(1)},  {2, seconds(2)},
                                                   {3, seconds(4)},  {6, seconds(32)}, {7, seconds(60)},
                                                   {40, seconds(60)}, {1000, seconds(60)}};
    for (const auto& [wrong, delay] : delays) EXPECT_EQ(delay.count(), PasswordAttempts::DelayAfter(wrong).count()) << wrong;
}

TEST_F(PasswordStore, WrongEntriesInARowAreRememberedAndWaitedOut) {
    using std::chrono::milliseconds;
    const PasswordAttempts::Clock::time_point t0{std::chrono::hours(24 * 365 * 50)};
    {
        PasswordAttempts attempts(config_.get());
        EXPECT_EQ(0, attempts.WaitBeforeNext(t0).count());
        attempts.RecordWrong(t0);
        EXPECT_EQ(1000, attempts.WaitBeforeNext(t0).count());
        EXPECT_EQ(400, attempts.WaitBeforeNext(t0 + milliseconds(600)).count());
        EXPECT_EQ(0, attempts.WaitBeforeNext(t0 + milliseconds(1000)).count());
        attempts.RecordWrong(t0 + milliseconds(1000));
        attempts.RecordWrong(t0 + milliseconds(3000));
    }
    // A new run (or velyra-cli) sees the same count and the same wait.
    config_.reset();
    config_ = makeConfig();
    PasswordAttempts attempts(config_.get());
    EXPECT_EQ(3, attempts.WrongInARow());
    EXPECT_EQ(4000, attempts.WaitBeforeNext(t0 + milliseconds(3000)).count());
    // A clock set back never makes the wait longer than the count's.
    EXPECT_EQ(4000, attempts.WaitBeforeNext(t0 - std::chrono::hours(5)).count());
    attempts.RecordRight();
    EXPECT_EQ(0, attempts.WrongInARow());
    EXPECT_EQ(0, attempts.WaitBeforeNext(t0).count());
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
