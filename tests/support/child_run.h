// Running a piece of a test in a child process, for what may block, balloon or crash: the test
// sees how it ended instead of hanging or dying with it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace test_support {

struct ChildEnd {
    int exit_code = -1;  // when it exited
    int signal = 0;      // when a signal ended it (SIGALRM: it was still busy at the deadline)

    std::string Describe() const {
        return signal != 0 ? "ended by signal " + std::to_string(signal) : "exit code " + std::to_string(exit_code);
    }
};

// Runs `body` in a child process and returns how it ended; the child's exit code is what `body`
// returns. The child is ended by SIGALRM after `deadline`, far beyond what the work takes, so that
// a call that waits for ever fails the test instead of stalling the suite.
inline ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(deadline.count()));
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 125;
        }
        ::_exit(code);
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return end;
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

}  // namespace test_support
