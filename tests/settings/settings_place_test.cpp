// Where the settings live: with a home in the user's configuration folder as they always did, and
// without one in a folder that only the user can reach, never one that all users share.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/settings/registry.h"
#include "tests/settings/family_value.h"
#include "tests/support/other_user.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using settings_test::ReadFamily;
using settings_test::StoreFamily;

constexpr const char* kStoredThree = "[Software\\Varnhold Vozezuzarev\\QBK]\nActiveDeviceFamilyIndex=i:3\n";

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

void MakeFolderWithMode(const fs::path& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct stat StatOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A process without a home, as under env -i, cron or a service manager: only the temporary
// folder (a private stand-in for /tmp, open to all and sticky like it) and maybe a runtime folder.
class WithoutHome : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Unset("HOME");
        env_.Unset("XDG_CONFIG_HOME");
        env_.Unset("XDG_RUNTIME_DIR");
        ASSERT_TRUE(fs::create_directory(temp_));
        ASSERT_EQ(::chmod(temp_.c_str(), 01777), 0);
        env_.Set("TMPDIR", temp_.string());
    }
    fs::path UsersTempFolder() const { return temp_ / ("qbk-" + std::to_string(::getuid())); }

    test_support::ScopedEnvironment env_;
    test_support::ScratchFolder scratch_{"qbk-settings-place-"};
    const fs::path temp_ = scratch_.Path() / "tmp";
};

TEST_F(WithoutHome, SettingsGoToAFolderOfTheUsersOwn) {
    const struct {
        const char* what;
        std::function<std::string(const fs::path& scratch)> runtime;  // XDG_RUNTIME_DIR, "" unset
        bool in_runtime;
    } cases[] = {
        {"no runtime folder", [](const fs::path&) { return std::string(); }, false},
        {"the user's runtime folder",
         [](const fs::path& s) {
             MakeFolderWithMode(s / "run", 0700);
             return (s / "run").string();
         },
         true},
        {"a runtime folder open to others",
         [](const fs::path& s) {
             MakeFolderWithMode(s / "open-run", 0755);
             return (s / "open-run").string();
         },
         false},
        {"a relative runtime folder", [](const fs::path&) { return std::string("run"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string runtime = c.runtime(scratch_.Path());
        if (runtime.empty())
            env_.Unset("XDG_RUNTIME_DIR");
        else
            env_.Set("XDG_RUNTIME_DIR", runtime);
        const fs::path folder = c.in_runtime ? fs::path(runtime) / "qbk" : UsersTempFolder();
        EXPECT_EQ(settings::RegistryFile(), folder / "registry");
        const mode_t old_mask = ::umask(0);  // a file mask that would leave everything open
        const bool stored = StoreFamily(4);
        ::umask(old_mask);
        ASSERT_TRUE(stored);
        EXPECT_EQ(ReadFamily(), 4);
        const struct stat made = StatOf(folder);
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        EXPECT_EQ(made.st_uid, ::geteuid());
        EXPECT_EQ(made.st_mode & 07777, 0700u);
        EXPECT_EQ(StatOf(folder / "registry").st_mode & 07777, 0600u);
        EXPECT_EQ(Listing(folder), std::set<std::string>{"registry"});
        // Nothing under the one name every user would share.
        EXPECT_FALSE(fs::exists(temp_ / "qbk"));
        fs::remove_all(folder);
    }
}

// What a folder others can reach holds is not read, and nothing is written there: not through a
// link left in it, not over what is in it.
TEST_F(WithoutHome, AFolderOthersCanReachHoldsNoSettings) {
    const struct {
        const char* what;
        std::function<void(const fs::path& at, const fs::path& elsewhere)> make;
    } cases[] = {
        {"open to all", [](const fs::path& at, const fs::path&) { MakeFolderWithMode(at, 0777); }},
        {"a link to a folder others can use",
         [](const fs::path& at, const fs::path& elsewhere) {
             MakeFolderWithMode(elsewhere, 0700);
             fs::create_directory_symlink(elsewhere, at);
         }},
    };
    const fs::path victim = scratch_.Path() / "the user's own file";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(victim, "the user's own data\n");
        // Laid out at the user's name in the temporary folder and at the one all users share.
        std::vector<fs::path> planted;
        for (const fs::path& at : {UsersTempFolder(), temp_ / "qbk"}) {
            c.make(at, scratch_.Path() / ("elsewhere-" + std::to_string(n++)));
            Write(at / "registry", kStoredThree);
            fs::create_symlink(victim, at / "registry.new");
            planted.push_back(at);
        }
        EXPECT_EQ(ReadFamily(), std::nullopt);
        EXPECT_FALSE(StoreFamily(1));
        EXPECT_EQ(Contents(victim), "the user's own data\n");
        for (const fs::path& at : planted) {
            EXPECT_EQ(Listing(at), (std::set<std::string>{"registry", "registry.new"})) << at;
            EXPECT_EQ(Contents(at / "registry"), kStoredThree) << at;
            fs::remove_all(at);
        }
    }
}

// Users with a home keep their settings where they always were, with what an earlier version
// left there.
TEST(SettingsInTheHome, EarlierSettingsAreKeptAndTheirFolderClosedToOthers) {
    test_support::ScopedEnvironment env;
    const test_support::ScratchFolder scratch("qbk-settings-home-");
    env.Unset("XDG_CONFIG_HOME");
    env.Set("HOME", scratch.File("home"));
    const fs::path folder = scratch.Path() / "home" / ".config" / "qbk";
    EXPECT_EQ(settings::RegistryFile(), folder / "registry");
    // As an earlier version made them, under a file mask that leaves things readable by others.
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
    Write(folder / "registry", kStoredThree);
    ASSERT_EQ(::chmod((folder / "registry").c_str(), 0664), 0);
    EXPECT_EQ(ReadFamily(), 3);
    EXPECT_EQ(StatOf(folder).st_mode & 07777, 0700u);
    EXPECT_TRUE(StoreFamily(4));
    EXPECT_EQ(ReadFamily(), 4);

    // A settings folder the user keeps elsewhere and links to is followed, and stays linked.
    env.Set("XDG_CONFIG_HOME", scratch.File("config"));
    fs::create_directories(scratch.Path() / "dotfiles" / "qbk");
    fs::create_directories(scratch.Path() / "config");
    fs::create_directory_symlink(scratch.Path() / "dotfiles" / "qbk", scratch.Path() / "config" / "qbk");
    Write(scratch.Path() / "dotfiles" / "qbk" / "registry", kStoredThree);
    EXPECT_EQ(ReadFamily(), 3);
    EXPECT_TRUE(StoreFamily(1));
    EXPECT_TRUE(fs::is_symlink(scratch.Path() / "config" / "qbk"));
    EXPECT_NE(Contents(scratch.Path() / "dotfiles" / "qbk" / "registry").find("ActiveDeviceFamilyIndex=i:1"),
              std::string::npos);
}

std::string ProbePath() {
    const char* dir = std::getenv("QBK_TEST_BIN_DIR");
    const fs::path bin =
        dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
    return (bin / "settings_probe").string();
}

// Two users of one machine, neither with a home: the one who comes first lays out folders under
// every name the other's settings could take. The other's editor neither reads what was laid out
// nor writes anything there, and the user's own files stay as they were.
TEST(SettingsAcrossUsers, AnotherUserCanNeitherDecideNorReceiveTheSettings) {
    if (const std::string why = test_support::WhyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
    const uid_t victim = test_support::UnusedUserId(0);
    const uid_t attacker = test_support::UnusedUserId(1);
    const test_support::ScratchFolder scratch("qbk-settings-users-");
    const fs::path temp = scratch.Path() / "tmp";
    MakeFolderWithMode(temp, 01777);
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    // The victim's own file, in a folder of the victim's.
    const fs::path own = scratch.Path() / "own";
    MakeFolderWithMode(own, 0700);
    Write(own / "notes", "the victim's own data\n");
    ASSERT_EQ(::chown(own.c_str(), victim, victim), 0);
    ASSERT_EQ(::chown((own / "notes").c_str(), victim, victim), 0);

    const std::vector<std::string> bare_env = {"PATH=/usr/bin:/bin", "TMPDIR=" + temp.string()};
    std::string layout;
    for (const std::string& name : {std::string("qbk"), "qbk-" + std::to_string(victim)}) {
        const std::string at = (temp / name).string();
        layout += "mkdir -m 0777 '" + at + "' && printf '%s' '" + std::string(kStoredThree) + "' > '" + at +
                  "/registry' && chmod 0666 '" + at + "/registry' && ln -s '" + (own / "notes").string() + "' '" + at +
                  "/registry.new' && ";
    }
    layout += "true";
    const auto laid = test_support::RunAsUser(attacker, {"/bin/sh", "-c", layout}, bare_env);
    ASSERT_EQ(laid.exit_code, 0) << laid.err;

    const auto read = test_support::RunAsUser(victim, {ProbePath(), "read"}, bare_env);
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_EQ(read.out, "none\n");
    const auto store = test_support::RunAsUser(victim, {ProbePath(), "store", "1"}, bare_env);
    EXPECT_EQ(store.exit_code, 1) << store.err;
    EXPECT_EQ(Contents(own / "notes"), "the victim's own data\n");
    EXPECT_EQ(Contents(temp / ("qbk-" + std::to_string(victim)) / "registry"), kStoredThree);

    // Once the folder at the victim's name is gone, the victim's settings are made there for the
    // victim alone.
    fs::remove_all(temp / ("qbk-" + std::to_string(victim)));
    EXPECT_EQ(test_support::RunAsUser(victim, {ProbePath(), "store", "4"}, bare_env).exit_code, 0);
    EXPECT_EQ(test_support::RunAsUser(victim, {ProbePath(), "read"}, bare_env).out, "4\n");
    const struct stat made = StatOf(temp / ("qbk-" + std::to_string(victim)));
    EXPECT_EQ(made.st_uid, victim);
    EXPECT_EQ(made.st_mode & 07777, 0700u);
}

}  // namespace
