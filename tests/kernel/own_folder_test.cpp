// The user's own folders: made for the user alone, and one found there used only when nobody else
// can reach it.
#include "platform/kernel/own_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using kernel::FolderPlace;
using kernel::OwnFolder;
using kernel::OwnFolderProblem;

// An id no account has: what another user's folder is owned by (chown needs root).
constexpr uid_t kOtherUser = 4242;

// Returns the permission bits together with the setuid, setgid and sticky bits, so a sticky folder
// reads back as 01777 and not 0777. The check uses EXPECT, so a failed stat still returns the
// zeroed mode 0 rather than stopping the test.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// mkdir's mode is reduced by the process file mask, so the folder is made private first and then
// set with chmod. For example, 0777 under a mask of 022 would otherwise come out as 0755. ASSERT
// in a void helper only returns from the helper, not from the test.
void MakeFolderWithMode(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;  // exactly, whatever the file mask
}

// One row of the table below: what is left at the path, in which place it is looked for, and the
// problem and reason expected for it.
struct FoundCase {
    const char* what;
    FolderPlace place;
    // Leaves something at `path`, with `elsewhere` a fresh folder path it may use.
    std::function<void(const std::string& path, const std::string& elsewhere)> make;
    OwnFolderProblem problem;
    // An empty value means the expected reason is the empty string, not the path followed by a
    // space.
    std::string reason_ends;  // after "<path> "
    // Set on the rows that chown to kOtherUser.
    bool needs_root = false;
};

// In a Shared place, any group or other bit is refused, including a lone group search bit (0710),
// as are links, plain files and other owners. In the user's home, an open mode and the user's own
// link are accepted.
TEST(OwnFolder, FoundFoldersAreUsedOnlyWhenTheyAreTheUsersAlone) {
    const std::string me = std::to_string(::geteuid());
    const std::string other = std::to_string(kOtherUser);
    const FoundCase cases[] = {
        {"private folder", FolderPlace::Shared, [](auto& p, auto&) { MakeFolderWithMode(p, 0700); },
         OwnFolderProblem::None, ""},
        {"open to all", FolderPlace::Shared, [](auto& p, auto&) { MakeFolderWithMode(p, 0777); },
         OwnFolderProblem::OpenToOthers, "is open to others (mode 0777)"},
        {"readable by others", FolderPlace::Shared, [](auto& p, auto&) { MakeFolderWithMode(p, 0755); },
         OwnFolderProblem::OpenToOthers, "is open to others (mode 0755)"},
        {"only searchable by the group", FolderPlace::Shared, [](auto& p, auto&) { MakeFolderWithMode(p, 0710); },
         OwnFolderProblem::OpenToOthers, "is open to others (mode 0710)"},
        {"sticky and open", FolderPlace::Shared, [](auto& p, auto&) { MakeFolderWithMode(p, 01777); },
         OwnFolderProblem::OpenToOthers, "is open to others (mode 1777)"},
        {"link to a private folder", FolderPlace::Shared,
         [](auto& p, auto& e) {
             // The target is private, so this row is refused only because the path is a link,
             // never because of where it leads.
             MakeFolderWithMode(e, 0700);
             ASSERT_EQ(::symlink(e.c_str(), p.c_str()), 0);
         },
         OwnFolderProblem::Link, "is a link"},
        {"dangling link", FolderPlace::Shared, [](auto& p, auto& e) { ASSERT_EQ(::symlink(e.c_str(), p.c_str()), 0); },
         OwnFolderProblem::Link, "is a link"},
        {"plain file", FolderPlace::Shared, [](auto& p, auto&) { std::ofstream(p) << "not a folder"; },
         OwnFolderProblem::NotAFolder, "is not a folder"},
        {"another user's private folder", FolderPlace::Shared,
         [](auto& p, auto&) {
             MakeFolderWithMode(p, 0700);
             // A private mode does not help: the owner's uid alone decides the problem.
             ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0);
         },
         OwnFolderProblem::OtherOwner, "is owned by uid " + other + ", not by this user (uid " + me + ")", true},
        {"another user's folder open to all", FolderPlace::Shared,
         [](auto& p, auto&) {
             MakeFolderWithMode(p, 0777);
             ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0);
         },
         OwnFolderProblem::OtherOwner, "is owned by uid " + other + ", not by this user (uid " + me + ")", true},
        // In the user's own configuration folder.
        {"home: made open by an earlier version", FolderPlace::UsersHome,
         [](auto& p, auto&) { MakeFolderWithMode(p, 0775); }, OwnFolderProblem::None, ""},
        {"home: the user's link to a folder of theirs", FolderPlace::UsersHome,
         [](auto& p, auto& e) {
             // The target is readable by others, yet the row expects no problem. The handle check
             // below still requires no group or other bits through the handle.
             MakeFolderWithMode(e, 0755);
             ASSERT_EQ(::symlink(e.c_str(), p.c_str()), 0);
         },
         OwnFolderProblem::None, ""},
        {"home: plain file", FolderPlace::UsersHome, [](auto& p, auto&) { std::ofstream(p) << "not a folder"; },
         OwnFolderProblem::NotAFolder, "is not a folder"},
        {"home: another user's folder", FolderPlace::UsersHome,
         [](auto& p, auto&) {
             MakeFolderWithMode(p, 0700);
             ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherUser), 0);
         },
         OwnFolderProblem::OtherOwner, "is owned by uid " + other + ", not by this user (uid " + me + ")", true},
        {"home: another user's link to the user's folder", FolderPlace::UsersHome,
         [](auto& p, auto& e) {
             MakeFolderWithMode(e, 0700);
             ASSERT_EQ(::symlink(e.c_str(), p.c_str()), 0);
             // lchown gives the link itself to the other uid and leaves its private target with
             // the user; the reason names the link's uid.
             ASSERT_EQ(::lchown(p.c_str(), kOtherUser, kOtherUser), 0);
         },
         OwnFolderProblem::Link, "is a link made by uid " + other, true},
    };
    const test_support::ScratchFolder scratch("qbk-own-folder-");
    // n is bumped only for rows that run, so every run row gets its own found and target names.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a folder away
        const std::string path = scratch.File("found-" + std::to_string(n));
        const std::string elsewhere = scratch.File("target-" + std::to_string(n++));
        c.make(path, elsewhere);
        // Open and Make must both report the same problem on something already there, and Make
        // must not replace it.
        for (bool make : {false, true}) {
            const OwnFolder folder = make ? OwnFolder::Make(path, c.place) : OwnFolder::Open(path, c.place);
            EXPECT_EQ(folder.Problem(), c.problem) << folder.Reason();
            // For example, "<path> is a link", or the empty string when the row expects nothing.
            EXPECT_EQ(folder.Reason(), c.reason_ends.empty() ? "" : path + " " + c.reason_ends);
            // A folder is usable exactly when it holds a handle, which is then 0 or more.
            EXPECT_EQ(folder.Usable(), folder.Handle() >= 0);
            if (!folder.Usable()) continue;
            // The handle is the folder that was checked, now for the user alone.
            struct stat by_handle {};
            struct stat by_path {};
            ASSERT_EQ(::fstat(folder.Handle(), &by_handle), 0);
            ASSERT_EQ(::stat(path.c_str(), &by_path), 0);
            EXPECT_EQ(by_handle.st_ino, by_path.st_ino);
            EXPECT_EQ(by_handle.st_mode & 077, 0u);
        }
    }
}

TEST(OwnFolder, AMissingFolderIsMadeForTheUserAloneOnlyWhenAskedTo) {
    const test_support::ScratchFolder scratch("qbk-own-folder-");
    const std::string path = scratch.File("new");
    // Open never creates: it reports Missing, and the path stays absent.
    const OwnFolder opened = OwnFolder::Open(path, FolderPlace::Shared);
    EXPECT_EQ(opened.Problem(), OwnFolderProblem::Missing);
    EXPECT_EQ(opened.Reason(), path + " does not exist");
    EXPECT_FALSE(std::filesystem::exists(path));

    // With a mask of 0, nothing strips bits from what is made, so the 0700 checked below must come
    // from Make itself.
    const mode_t old_mask = ::umask(0);  // a file mask that would leave it open to all
    OwnFolder made = OwnFolder::Make(path, FolderPlace::Shared);
    ::umask(old_mask);
    ASSERT_TRUE(made.Usable()) << made.Reason();
    EXPECT_EQ(ModeOf(path), 0700u);

    // Make does not create missing parents. The reason ends with the system's text for the error.
    const OwnFolder below = OwnFolder::Make(scratch.File("no/such"), FolderPlace::Shared);
    EXPECT_EQ(below.Problem(), OwnFolderProblem::CannotCreate);
    EXPECT_EQ(below.Reason(), "cannot create " + scratch.File("no/such") + ": No such file or directory");

    // The handle, once released, is the caller's to close.
    const int fd = made.Release();
    EXPECT_EQ(made.Handle(), -1);
    EXPECT_EQ(::close(fd), 0);
}

}  // namespace
