// The settings files: never written through a link, a failed save removes only what it made, and
// whatever is no small regular file is neither waited on, read whole, nor written over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "tests/settings/family_value.h"
#include "tests/support/child_process.h"
#include "tests/support/resident_memory.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using settings_test::ReadFamily;
using settings_test::StoreFamily;

// Settings text as the registry file holds it, with the value 3 stored; ReadFamily gives 3 when
// this is the whole file.
constexpr const char* kStoredThree = "[Software\\Varnhold Vozezuzarev\\QBK]\nActiveDeviceFamilyIndex=i:3\n";
// The largest settings file read; one byte more is refused.
constexpr std::size_t kBound = 64 * 1024;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Names only, in a set so order does not matter; comparing it to an exact set proves that a save
// left no file of its own behind.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// config_ is declared before folder_ and registry_ because members are initialised in declaration
// order, and both paths are built from config_.Path().
class SettingsFile : public ::testing::Test {
protected:
    // The error code is taken so that an existing folder does not throw.
    void SetUp() override { fs::create_directory(folder_, ec_); }
    test_support::ConfigFolderScope config_{"qbk-settings-file-"};
    const fs::path folder_ = config_.Path() / "qbk";
    const fs::path registry_ = folder_ / "registry";
    std::error_code ec_;
};

TEST_F(SettingsFile, ANewFileIsNeverWrittenThroughALink) {
    // Confirms the registry resolves to folder_/registry, so the files planted below sit where a
    // save looks.
    ASSERT_EQ(settings::RegistryFile(), registry_);
    const fs::path victim = config_.Path() / "victim";
    Write(victim, "the user's own data\n");
    // A link at the name the save uses for its new file; a save that opened it plainly would write
    // into victim.
    fs::create_symlink(victim, folder_ / "registry.new");
    ASSERT_TRUE(StoreFamily(1));
    EXPECT_EQ(Contents(victim), "the user's own data\n");
    EXPECT_EQ(ReadFamily(), 1);
    // symlink_status looks at the entry itself, so a link left at the registry's name would fail
    // here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(registry_)));
    // The link is not the save's: it stays, and the save left nothing of its own behind.
    EXPECT_EQ(Listing(folder_), (std::set<std::string>{"registry", "registry.new"}));
}

TEST_F(SettingsFile, AFailedSaveRemovesOnlyWhatItMade) {
    ASSERT_TRUE(StoreFamily(1));
    const std::string before = Contents(registry_);
    Write(folder_ / "registry.new", "somebody else's file\n");
    Write(folder_ / "other", "another file\n");
    // In a child because the file size limit and the ignored SIGXFSZ would otherwise stay on the
    // test process.
    const test_support::ChildEnd end = test_support::RunInChild([] {
        // The disk takes one byte of the new file, then refuses.
        const rlimit one_byte{1, 1};
        ::signal(SIGXFSZ, SIG_IGN);
        // Exit 3 tells a failed setrlimit apart from the save's own results, 1 for stored and 0
        // for refused.
        if (::setrlimit(RLIMIT_FSIZE, &one_byte) != 0) return 3;
        return StoreFamily(4) ? 1 : 0;
    });
    EXPECT_EQ(end.exit_code, 0) << end.Describe();
    // The set is unchanged, so the save removed neither registry.new nor other, which it did not
    // create.
    EXPECT_EQ(Listing(folder_), (std::set<std::string>{"registry", "registry.new", "other"}));
    EXPECT_EQ(Contents(registry_), before);
    EXPECT_EQ(Contents(folder_ / "registry.new"), "somebody else's file\n");
    EXPECT_EQ(ReadFamily(), 1);
}

// What stands in the settings file's place, and whether it holds settings.
struct PlaceCase {
    const char* what;
    // Builds the entry at `file`; `elsewhere` is a path outside the settings folder for a link's
    // target.
    std::function<void(const fs::path& file, const fs::path& elsewhere)> make;
    bool holds_settings;
};

// Pads with newlines to exactly `size` bytes, so a 65536-byte file still holds the value 3; every
// caller passes kBound or more.
std::string StoredThreeFilledTo(std::size_t size) {
    std::string text = kStoredThree;
    text.resize(size, '\n');
    return text;
}

TEST_F(SettingsFile, WhatIsNoSmallRegularFileIsNeitherReadNorReplaced) {
    const PlaceCase cases[] = {
        {"a named pipe", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
        {"a link to a named pipe",
         [](const fs::path& f, const fs::path& e) {
             ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0);
             fs::create_symlink(e, f);
         },
         false},
        {"a link to an endless device", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
         false},
        {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, false},
        {"one byte over the bound",
         [](const fs::path& f, const fs::path&) { Write(f, StoredThreeFilledTo(kBound + 1)); }, false},
        {"600 MB",
         [](const fs::path& f, const fs::path&) {
             Write(f, kStoredThree);
             // 600u << 20 is 629145600 bytes.
             fs::resize_file(f, 600u << 20);  // sparse: no disk taken
         },
         false},
        {"at the bound", [](const fs::path& f, const fs::path&) { Write(f, StoredThreeFilledTo(kBound)); }, true},
        {"a link to a settings file kept elsewhere",
         [](const fs::path& f, const fs::path& e) {
             Write(e, kStoredThree);
             fs::create_symlink(e, f);
         },
         true},
    };
    // Gives each case its own target name, since clearing folder_ does not remove what lies
    // outside it.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        const fs::path elsewhere = config_.Path() / ("elsewhere-" + std::to_string(n++));
        c.make(registry_, elsewhere);
        struct stat before {};
        // lstat records the entry itself, not a link's target, for comparison after the child
        // ends.
        ASSERT_EQ(::lstat(registry_.c_str(), &before), 0);
        // In a child: a call that waits for ever ends there at the deadline, and one that reads
        // without end hits the memory limit there.
        const test_support::ChildEnd end = test_support::RunInChild([] {
            if (test_support::kPeaksAreThePrograms) {
                // 2ull << 30 is 2147483648 bytes of address space.
                const rlimit two_gib{2ull << 30, 2ull << 30};
                ::setrlimit(RLIMIT_AS, &two_gib);
            }
            const auto family = ReadFamily();
            const bool stored = StoreFamily(4);
            // Bit 0 means 3 was read, bit 2 some other value, bit 1 a successful store; for
            // example a read of /dev/zero giving 0 and a refused store would exit with 4.
            return (family == 3 ? 1 : family ? 4 : 0) | (stored ? 2 : 0);
        });
        // Settings cases must read 3 and store (1 | 2 = 3); all others must read nothing and
        // refuse (0).
        EXPECT_EQ(end.exit_code, c.holds_settings ? 3 : 0) << end.Describe();
        // A successful store may replace the file, so the unchanged checks below apply only to
        // refused places.
        if (c.holds_settings) continue;
        struct stat after {};
        ASSERT_EQ(::lstat(registry_.c_str(), &after), 0);
        // Same inode, mode and size show the entry was neither replaced nor written over.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(Listing(folder_), std::set<std::string>{"registry"});
    }
    fs::remove_all(folder_);
}

TEST_F(SettingsFile, IniFilesInTheSettingsFolderAreKeptTheSameWay) {
    const fs::path victim = config_.Path() / "victim";
    Write(victim, "the user's own data\n");
    fs::create_symlink(victim, folder_ / "panels.ini.new");
    // A bare name resolves into the settings folder, as the next assertion checks.
    settings::TIniFile panels("panels.ini");
    ASSERT_EQ(panels.FileName(), folder_ / "panels.ini");
    panels.WriteInteger("Tools", "Top", 10);
    EXPECT_EQ(Contents(victim), "the user's own data\n");
    EXPECT_EQ(Contents(folder_ / "panels.ini"), "[Tools]\nTop=10\n");

    ASSERT_EQ(::mkfifo((folder_ / "pipe.ini").c_str(), 0600), 0);
    // In a child because opening a named pipe for reading blocks until a writer appears; the
    // deadline ends a call that would wait for ever.
    const test_support::ChildEnd end = test_support::RunInChild([] {
        settings::TIniFile pipe("pipe.ini");
        // A read from the pipe must fall back to the default -1.
        if (pipe.ReadInteger("Tools", "Top", -1) != -1) return 1;
        try {
            pipe.WriteInteger("Tools", "Top", 10);
            return 2;
        } catch (const settings::EIniFileException&) {
            return 0;
        }
    });
    EXPECT_EQ(end.exit_code, 0) << end.Describe();
    EXPECT_TRUE(fs::is_fifo(folder_ / "pipe.ini"));
    // The planted link is still there, and no file was made beside the pipe.
    EXPECT_EQ(Listing(folder_), (std::set<std::string>{"panels.ini", "panels.ini.new", "pipe.ini"}));
}

}  // namespace
