// The user's own folders, checked through an open descriptor.
#include "platform/kernel/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kernel {

namespace {

// Group and others bits: any one of them set counts as open to others.
constexpr mode_t kOthersAccess = 077;

// Example: a folder with mode 040755 gives "0755"; the file-type bits are masked off, leaving the
// permission, setuid, setgid and sticky bits.
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Uses the effective uid, the same one the ownership checks in Open compare against.
std::string OwnerText(uid_t owner) {
    return "is owned by uid " + std::to_string(owner) + ", not by this user (uid " + std::to_string(::geteuid()) + ")";
}

}  // namespace

OwnFolder::OwnFolder(std::string path, int fd, OwnFolderProblem problem, std::string reason)
    : path_(std::move(path)), fd_(fd), problem_(problem), reason_(std::move(reason)) {}

// A refused folder holds no descriptor, so Handle gives -1 and Usable is false.
OwnFolder OwnFolder::Refused(const std::string& path, OwnFolderProblem problem, std::string reason) {
    return OwnFolder(path, -1, problem, std::move(reason));
}

OwnFolder::~OwnFolder() {
    if (fd_ >= 0) ::close(fd_);
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      problem_(other.problem_),
      reason_(std::move(other.reason_)) {}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the other's is taken; a move to itself
        // changes nothing.
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        problem_ = other.problem_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

// Afterwards the destructor closes nothing, and Handle gives -1.
int OwnFolder::Release() { return std::exchange(fd_, -1); }

OwnFolder OwnFolder::Make(const std::string& path, FolderPlace place) {
    // An existing entry is not an error here: Open judges it like anything found there already,
    // whoever made it. A missing parent makes mkdir fail with CannotCreate.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return Refused(path, OwnFolderProblem::CannotCreate, "cannot create " + path + ": " + std::strerror(errno));
    }
    return Open(path, place);
}

OwnFolder OwnFolder::Open(const std::string& path, FolderPlace place) {
    const bool shared = place == FolderPlace::Shared;
    if (!shared) {
        // Only a link the user made is followed: one that somebody else made (were the
        // configuration folder a shared one) may point anywhere the user can write.
        struct stat link {};
        // When lstat fails nothing is refused here; the open below reports what is wrong.
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != ::geteuid()) {
            return Refused(path, OwnFolderProblem::Link,
                           path + " is a link made by uid " + std::to_string(link.st_uid));
        }
    }
    // A link in a shared place may be anybody's: it is not followed at all.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (shared ? O_NOFOLLOW : 0));
    if (fd < 0) {
        // Only to say what is wrong: nothing is used by this name.
        const int open_error = errno;
        struct stat info {};
        // In a shared place the open used O_NOFOLLOW, so only lstat can see the link that made it
        // fail; elsewhere stat describes where a link leads.
        const int found = shared ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
        if (found != 0 && errno == ENOENT) {
            return Refused(path, OwnFolderProblem::Missing, path + " does not exist");
        }
        if (found == 0 && S_ISLNK(info.st_mode)) return Refused(path, OwnFolderProblem::Link, path + " is a link");
        if (found == 0 && !S_ISDIR(info.st_mode)) {
            return Refused(path, OwnFolderProblem::NotAFolder, path + " is not a folder");
        }
        if (found == 0 && info.st_uid != ::geteuid()) {
            return Refused(path, OwnFolderProblem::OtherOwner, path + " " + OwnerText(info.st_uid));
        }
        return Refused(path, OwnFolderProblem::CannotOpen, "cannot open " + path + ": " + std::strerror(open_error));
    }
    // Made before the checks so that a refusal below destroys it and closes the descriptor.
    OwnFolder folder(path, fd, OwnFolderProblem::None, {});
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Refused(path, OwnFolderProblem::CannotOpen, "cannot examine " + path + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) return Refused(path, OwnFolderProblem::NotAFolder, path + " is not a folder");
    if (info.st_uid != ::geteuid()) {
        return Refused(path, OwnFolderProblem::OtherOwner, path + " " + OwnerText(info.st_uid));
    }
    if ((info.st_mode & kOthersAccess) != 0) {
        // In a shared place any access for others refuses the folder; elsewhere it is narrowed to
        // the owner's bits, for example 0755 becomes 0700, and only a failing fchmod refuses it.
        if (shared || ::fchmod(fd, info.st_mode & 0700) != 0) {
            return Refused(path, OwnFolderProblem::OpenToOthers,
                           path + " is open to others (mode " + ModeText(info.st_mode) + ")");
        }
    }
    return folder;
}

std::string PerUserTemporaryFolder(const std::string& stem) {
    // A TMPDIR that is not an absolute path is ignored; with none, stem "qbk-markers" and uid 1000
    // give "/tmp/qbk-markers-1000".
    const char* temp = std::getenv("TMPDIR");
    return std::string(temp != nullptr && temp[0] == '/' ? temp : "/tmp") + "/" + stem + "-" +
           std::to_string(::getuid());
}

}  // namespace kernel
