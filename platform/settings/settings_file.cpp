// Settings files read bounded and replaced through exclusively created files.
#include "platform/settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

namespace settings {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Closes now and says whether the close succeeded (a write may fail only there).
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// A location's folder, opened; `fd` is -1 when there is none to use, `missing` when that is
// because it was never made.
struct OpenedFolder {
    Fd fd;
    bool missing = false;
};

OpenedFolder OpenFolder(const SettingsLocation& location, bool make) {
    OpenedFolder opened;
    std::error_code ignored;
    if (!location.own) {
        if (make) std::filesystem::create_directories(location.root, ignored);
        opened.fd = Fd(::open(location.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        opened.missing = opened.fd.Get() < 0 && errno == ENOENT;
        return opened;
    }
    const kernel::FolderPlace place = *location.own;
    // The configuration folder itself (~/.config) is the user's to have; only ours is checked.
    if (make && place == kernel::FolderPlace::UsersHome && location.root.has_parent_path()) {
        std::filesystem::create_directories(location.root.parent_path(), ignored);
    }
    const auto check = [&](const std::filesystem::path& path) {
        return make ? kernel::OwnFolder::Make(path.string(), place) : kernel::OwnFolder::Open(path.string(), place);
    };
    std::filesystem::path path = location.root;
    kernel::OwnFolder folder = check(path);
    for (const auto& part : location.below) {
        if (!folder.Usable()) break;
        path /= part;
        folder = check(path);
    }
    opened.missing = folder.Problem() == kernel::OwnFolderProblem::Missing;
    if (folder.Usable()) opened.fd = Fd(folder.Release());
    return opened;
}

// An unforeseeable name for the new file, so that nobody can have put anything there first.
std::string NewFileName(const std::string& name) {
    std::random_device random;
    const auto high = static_cast<unsigned long long>(random());
    const auto low = static_cast<unsigned long long>(random());
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", (high << 32) ^ low);
    return "." + name + ".new-" + suffix;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SettingsLocation UserSettingsLocation() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        return {std::filesystem::path(xdg) / "qbk", {}, kernel::FolderPlace::UsersHome};
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return {std::filesystem::path(home) / ".config" / "qbk", {}, kernel::FolderPlace::UsersHome};
    }
    // Without a home, the settings stay where only this user can reach them, never in a folder
    // all users share: the runtime folder when it is this user's own, else a folder of this
    // user's own name in the temporary folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (kernel::OwnFolder::Open(runtime, kernel::FolderPlace::Shared).Usable()) {
            return {std::filesystem::path(runtime) / "qbk", {}, kernel::FolderPlace::Shared};
        }
    }
    return {kernel::PerUserTemporaryFolder("qbk"), {}, kernel::FolderPlace::Shared};
}

SettingsText ReadSettingsFile(const SettingsLocation& location, const std::string& name) {
    SettingsText result;
    const OpenedFolder folder = OpenFolder(location, false);
    if (folder.fd.Get() < 0) {
        result.status = folder.missing ? SettingsRead::Missing : SettingsRead::Refused;
        return result;
    }
    result.status = SettingsRead::Refused;
    // Looked at before it is opened: opening a device can do things of its own (a tape rewinds
    // when closed), and opening a named pipe waits for a writer.
    struct stat info {};
    if (::fstatat(folder.fd.Get(), name.c_str(), &info, 0) != 0) {
        if (errno == ENOENT) result.status = SettingsRead::Missing;
        return result;
    }
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsFileBytes) return result;
    // Non-blocking all the same, should a named pipe have taken the file's place meanwhile.
    const Fd file(::openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
    // One byte more than the bound tells a file that grew past it since.
    std::string text(kMaxSettingsFileBytes + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(file.Get(), text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (size > kMaxSettingsFileBytes) return result;
    text.resize(size);
    result.status = SettingsRead::Read;
    result.text = std::move(text);
    return result;
}

bool ReplaceSettingsFile(const SettingsLocation& location, const std::string& name, const std::string& text) {
    const OpenedFolder folder = OpenFolder(location, true);
    if (folder.fd.Get() < 0) return false;
    const int at = folder.fd.Get();
    // The user's own settings are for the user alone; a file in a caller's folder gets the
    // permissions the user's file mask gives, as any file the user makes there.
    const mode_t mode = location.own ? 0600 : 0666;
    std::string temp;
    Fd out;
    for (int attempt = 0; attempt < 16 && out.Get() < 0; ++attempt) {
        temp = NewFileName(name);
        out = Fd(::openat(at, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (out.Get() < 0 && errno != EEXIST) return false;
    }
    if (out.Get() < 0) return false;
    // From here on the new file is this save's own, and the only thing a failure removes.
    const bool written = WriteAll(out.Get(), text) && ::fsync(out.Get()) == 0 && out.Close();
    if (!written || ::renameat(at, temp.c_str(), at, name.c_str()) != 0) {
        ::unlinkat(at, temp.c_str(), 0);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    ::fsync(at);
    return true;
}

}  // namespace settings
