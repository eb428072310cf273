// The virtual bus's folders: a bus is joined only in folders that are the user's alone, and a
// folder another user could reach is refused with its name and what is wrong with it.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/canapi/canapi.h"
#include "platform/canapi/vbus.h"
#include "platform/kernel/sinks.h"
#include "tests/canapi/test_bus.h"
#include "tests/support/other_user.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using canapi::VirtualBus;

void MakeFolderWithMode(const fs::path& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Every socket file below `folder`: where a participant was bound.
std::vector<std::string> SocketsBelow(const fs::path& folder) {
    std::vector<std::string> sockets;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_socket()) sockets.push_back(entry.path().string());
    }
    return sockets;
}

// A runtime folder of the test's own, so that the bus's folders are made where the test decides.
class VirtualBusFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Short: a socket's path has room for 107 bytes only.
        std::string runtime = "/tmp/qbk-vbf-XXXXXX";
        ASSERT_NE(::mkdtemp(runtime.data()), nullptr);
        runtime_ = runtime;
        env_.Set("XDG_RUNTIME_DIR", runtime_.string());
    }
    void TearDown() override { fs::remove_all(runtime_); }

    test_support::ScopedEnvironment env_;
    fs::path runtime_;
};

TEST_F(VirtualBusFolder, FoldersMadeForTheUserAlone) {
    const std::string name = canapi_test::PrivateBusName("own");
    const mode_t old_mask = ::umask(0);  // a file mask that would leave everything open
    canapi::JoinResult joined = VirtualBus::Join(name);
    ::umask(old_mask);
    ASSERT_TRUE(joined.bus) << joined.error;
    for (const fs::path& folder : {runtime_ / "qbk-vbus", runtime_ / "qbk-vbus" / name}) {
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    // Found again as they were made, they are used.
    canapi::JoinResult again = VirtualBus::Join(name);
    ASSERT_TRUE(again.bus) << again.error;
    EXPECT_EQ(joined.bus->Peers(), 1u);
}

TEST_F(VirtualBusFolder, AFolderOthersCouldReachIsRefusedNamingIt) {
    const struct {
        const char* what;
        // Lays out folders below the runtime folder `r` for bus `b` and says which one is wrong.
        std::function<fs::path(const fs::path& r, const std::string& b)> make;
        std::string wrong;
    } cases[] = {
        {"the root open to all",
         [](const fs::path& r, const std::string&) {
             MakeFolderWithMode(r / "qbk-vbus", 0777);
             return r / "qbk-vbus";
         },
         "is open to others (mode 0777)"},
        {"the root a link to a private folder",
         [](const fs::path& r, const std::string&) {
             MakeFolderWithMode(r / "elsewhere", 0700);
             fs::create_directory_symlink(r / "elsewhere", r / "qbk-vbus");
             return r / "qbk-vbus";
         },
         "is a link"},
        {"the bus's folder readable by others",
         [](const fs::path& r, const std::string& b) {
             MakeFolderWithMode(r / "qbk-vbus", 0700);
             MakeFolderWithMode(r / "qbk-vbus" / b, 0755);
             return r / "qbk-vbus" / b;
         },
         "is open to others (mode 0755)"},
        {"the bus's folder a link",
         [](const fs::path& r, const std::string& b) {
             MakeFolderWithMode(r / "qbk-vbus", 0700);
             MakeFolderWithMode(r / "elsewhere", 0700);
             fs::create_directory_symlink(r / "elsewhere", r / "qbk-vbus" / b);
             return r / "qbk-vbus" / b;
         },
         "is a link"},
        {"the bus's folder a file",
         [](const fs::path& r, const std::string& b) {
             MakeFolderWithMode(r / "qbk-vbus", 0700);
             ::close(::creat((r / "qbk-vbus" / b).c_str(), 0600));
             return r / "qbk-vbus" / b;
         },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(runtime_)) fs::remove_all(entry.path());
        const std::string name = canapi_test::PrivateBusName("refused");
        const fs::path wrong = c.make(runtime_, name);
        const canapi::JoinResult joined = VirtualBus::Join(name);
        EXPECT_FALSE(joined.bus);
        EXPECT_EQ(joined.error, wrong.string() + " " + c.wrong);
        EXPECT_EQ(SocketsBelow(runtime_), std::vector<std::string>{});
    }
}

// Through the adapter API, the reason reaches the debug output.
TEST_F(VirtualBusFolder, TheAdapterSaysWhichFolderItRefusedAndWhy) {
    MakeFolderWithMode(runtime_ / "qbk-vbus", 0777);
    const std::string name = canapi_test::PrivateBusName("api");
    env_.Set("CANAPI_CHANNEL", "vbus:" + name);
    std::vector<std::string> debug;
    std::mutex m;
    kernel::SetDebugOutputSink([&](const std::string& line) {
        std::lock_guard lock(m);
        debug.push_back(line);
    });
    EXPECT_EQ(ca_InitApi_1(11, 0x300), 1);
    EXPECT_EQ(ca_ResetCanCard_1(), 0);
    EXPECT_EQ(ca_CloseApi(), 1);
    kernel::SetDebugOutputSink({});
    const std::string expected =
        "canapi: virtual bus \"" + name + "\": " + (runtime_ / "qbk-vbus").string() + " is open to others (mode 0777)";
    EXPECT_EQ(std::count(debug.begin(), debug.end(), expected), 1) << ::testing::PrintToString(debug);
}

// Another user's listener, bound in the folders it made under the victim's bus's name: it counts
// the frames it got when asked.
class Eavesdropper {
public:
    // `folders` are made (open to all) in order as user `uid`, then a socket is bound in the last.
    Eavesdropper(uid_t uid, const std::vector<fs::path>& folders, const std::function<void()>& also) {
        int ready[2], ask[2];
        if (::pipe(ready) != 0 || ::pipe(ask) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(ask[1]);
            char ok = '0';
            int fd = -1;
            if (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0) {
                for (const auto& folder : folders) {
                    ::mkdir(folder.c_str(), 0777);
                    ::chmod(folder.c_str(), 0777);
                }
                also();
                fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string path = (folders.back() / "999-0-listener").string();
                std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                // Open to all, as the folders: anybody who finds it may send to it.
                ::umask(0);
                if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) ok = '1';
            }
            (void)!::write(ready[1], &ok, 1);
            char go = 0;
            (void)!::read(ask[0], &go, 1);
            char frames = 0;
            char buffer[64];
            while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++frames;
            (void)!::write(ready[1], &frames, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(ask[0]);
        report_ = ready[0];
        ask_ = ask[1];
        char ok = 0;
        listening_ = pid_ > 0 && ::read(report_, &ok, 1) == 1 && ok == '1';
    }
    ~Eavesdropper() {
        ::close(report_);
        ::close(ask_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Eavesdropper(const Eavesdropper&) = delete;
    Eavesdropper& operator=(const Eavesdropper&) = delete;

    bool Listening() const { return listening_; }
    int FramesHeard() {
        const char go = 1;
        char frames = -1;
        if (::write(ask_, &go, 1) != 1 || ::read(report_, &frames, 1) != 1) return -1;
        return frames;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
    int ask_ = -1;
    bool listening_ = false;
};

// Two users of one machine, without runtime folders: one makes the other's bus folders first,
// open to all, and listens there. The other's tools refuse those folders, say why, and send
// nothing there.
TEST(VirtualBusAcrossUsers, AnotherUsersFolderIsRefusedAndHearsNothing) {
    if (const std::string why = test_support::WhyNoOtherUsers(); !why.empty()) GTEST_SKIP() << why;
    const uid_t victim = test_support::UnusedUserId(0);
    const uid_t attacker = test_support::UnusedUserId(1);
    const fs::path root = "/tmp/qbk-vbus-" + std::to_string(victim);
    const fs::path decoy = "/tmp/qbk-vbus-decoy-" + std::to_string(attacker);
    const std::string bridge = canapi_test::BinDir() + "/qbk-canbridge";
    const struct {
        const char* what;
        std::vector<fs::path> folders;
        std::function<void()> also;
        std::string reason;
    } cases[] = {
        {"folders open to all",
         {root, root / "default"},
         [] {},
         root.string() + " is owned by uid " + std::to_string(attacker) + ", not by this user (uid " +
             std::to_string(victim) + ")"},
        {"a link to folders open to all",
         {decoy, decoy / "default"},
         [&] { (void)!::symlink(decoy.c_str(), root.c_str()); },
         root.string() + " is a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::remove_all(decoy);
        {
            Eavesdropper listener(attacker, c.folders, c.also);
            ASSERT_TRUE(listener.Listening());
            const auto run = test_support::RunAsUser(victim, {bridge}, {"PATH=/usr/bin:/bin"}, "123#1122\n");
            EXPECT_EQ(run.exit_code, 1) << run.err;
            EXPECT_EQ(run.err, "qbk-canbridge: " + c.reason + "\n");
            EXPECT_EQ(listener.FramesHeard(), 0);
        }
        fs::remove_all(root);
        fs::remove_all(decoy);
    }
}

}  // namespace
