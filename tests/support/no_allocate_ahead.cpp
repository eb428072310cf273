// A volume that cannot reserve room ahead of the data, as a FAT stick mounted through FUSE is:
// its own allocation call is unsupported and the C library's emulation of it is refused, while
// plain writes go through. Preloaded into a program (LD_PRELOAD) or linked into a test ahead of
// the C library, this answers every request to allocate ahead (posix_fallocate, fallocate) with
// the error named by QBK_REFUSE_ALLOCATION: EOPNOTSUPP, EINVAL or EPERM as such volumes answer,
// or ENOSPC, EDQUOT or EFBIG as a full disk does. Without the variable the calls go on to the C
// library; a name it does not know ends the program, so that a check cannot pass on a typo.
#include <dlfcn.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The error to answer with, 0 for none.
int Refusal() {
    const char* name = std::getenv("QBK_REFUSE_ALLOCATION");
    if (name == nullptr || *name == '\0') return 0;
    static const struct {
        const char* name;
        int code;
    } kErrors[] = {{"EOPNOTSUPP", EOPNOTSUPP}, {"EINVAL", EINVAL}, {"EPERM", EPERM},
                   {"ENOSPC", ENOSPC},         {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG}};
    for (const auto& e : kErrors) {
        if (std::strcmp(e.name, name) == 0) return e.code;
    }
    std::fprintf(stderr, "no_allocate_ahead: QBK_REFUSE_ALLOCATION=%s names no error it answers with\n", name);
    std::abort();
}

template <typename Function>
Function Next(const char* symbol) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

using PosixFallocate = int (*)(int, off_t, off_t);
using Fallocate = int (*)(int, int, off_t, off_t);

int RefusedOr(const char* symbol, int fd, off_t offset, off_t length) {
    if (const int error = Refusal()) return error;
    const auto next = Next<PosixFallocate>(symbol);
    return next != nullptr ? next(fd, offset, length) : ENOSYS;
}

int RefusedOr(const char* symbol, int fd, int mode, off_t offset, off_t length) {
    if (const int error = Refusal()) {
        errno = error;
        return -1;
    }
    const auto next = Next<Fallocate>(symbol);
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, mode, offset, length);
}

}  // namespace

extern "C" {

// posix_fallocate reports its error as its result and leaves errno alone; fallocate returns -1
// and sets errno.
int posix_fallocate(int fd, off_t offset, off_t length) { return RefusedOr("posix_fallocate", fd, offset, length); }
int posix_fallocate64(int fd, off_t offset, off_t length) { return RefusedOr("posix_fallocate64", fd, offset, length); }
int fallocate(int fd, int mode, off_t offset, off_t length) { return RefusedOr("fallocate", fd, mode, offset, length); }
int fallocate64(int fd, int mode, off_t offset, off_t length) {
    return RefusedOr("fallocate64", fd, mode, offset, length);
}
}
