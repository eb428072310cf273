// The user's own folders: the places on disk where the program keeps per-user things (the virtual
// bus, the named markers, the settings). Another user of the machine who could enter such a
// folder could listen on the bus, take a marker's name, plant links that make the program write
// over the user's files, or decide what the program reads at start. So a folder is made with
// access for the user alone when it is missing, and one found there already is used only when it
// is a real folder (not a link), owned by the user and closed to everybody else; otherwise it is
// refused with a reason that names the folder and what is wrong with it.
//
// The check works on an open descriptor of the folder, and callers that create files keep using
// that descriptor, so the folder cannot be swapped for another between the check and the use.
//
// Thread use: any thread; an OwnFolder object is used by one thread at a time.
#pragma once

#include <string>

namespace kernel {

// Where a folder stands decides how one found there already is judged.
enum class FolderPlace {
    // Where anybody may have made it first (the temporary folder, the runtime folder): a link,
    // another owner or any access for others refuses it.
    Shared,
    // Inside the user's own configuration folder, where nobody else can have made it: a link the
    // user made to a folder of their own is followed (as dotfile managers make them), and a folder of
    // theirs that an earlier version made with the default permissions is narrowed to the user
    // alone rather than refused, so that what it holds is kept.
    UsersHome,
};

enum class OwnFolderProblem {
    None,
    Missing,       // Open only: nothing there yet
    CannotCreate,  // Make only
    CannotOpen,
    Link,
    NotAFolder,
    OtherOwner,
    OpenToOthers,
};

class OwnFolder {
public:
    // Makes the folder with access for the user alone when it is missing (its parent must exist),
    // then checks it as Open does.
    static OwnFolder Make(const std::string& path, FolderPlace place);
    // Checks the folder without making it.
    static OwnFolder Open(const std::string& path, FolderPlace place);

    ~OwnFolder();
    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    bool Usable() const { return problem_ == OwnFolderProblem::None; }
    OwnFolderProblem Problem() const { return problem_; }
    // Empty when usable; else the folder and what is wrong with it, such as
    // "/tmp/qbk-vbus-1000 is owned by uid 1001, not by this user (uid 1000)".
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return path_; }
    // The folder's open descriptor while usable (-1 otherwise); the object keeps ownership.
    int Handle() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int Release();

private:
    OwnFolder(std::string path, int fd, OwnFolderProblem problem, std::string reason);
    static OwnFolder Refused(const std::string& path, OwnFolderProblem problem, std::string reason);

    std::string path_;
    int fd_ = -1;
    OwnFolderProblem problem_ = OwnFolderProblem::None;
    std::string reason_;
};

// "<temporary folder>/<stem>-<uid>": a per-user name in the temporary folder (TMPDIR when it is an
// absolute path, else /tmp), for a place that has no better home. Check it with FolderPlace::Shared.
std::string PerUserTemporaryFolder(const std::string& stem);

}  // namespace kernel
