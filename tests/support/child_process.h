// Child processes for tests: another program with its standard streams piped, discarded or shared
// (ChildProcess), a program run to its end (RunProgram), and a piece of the test itself run in a
// forked copy (RunInChild), for what may block, balloon or crash. Every child is reaped; one still
// running when its owner goes is ended first.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// How a child ended.
struct ChildEnd {
    int exit_code = -1;  // when it exited
    int signal = 0;      // when a signal ended it

    // The status as a shell reports it: the exit code, or 128 + the signal.
    int ShellStatus() const { return signal != 0 ? 128 + signal : exit_code; }
    std::string Describe() const {
        return signal != 0 ? "ended by signal " + std::to_string(signal) : "exit code " + std::to_string(exit_code);
    }
};

inline ChildEnd EndOf(int wait_status) {
    ChildEnd end;
    if (WIFEXITED(wait_status)) end.exit_code = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
    return end;
}

// Where one of the child's standard streams goes.
enum class ChildStream {
    Pipe,     // a pipe to this process
    Share,    // this process's own stream
    Discard,  // /dev/null
};

struct ChildOptions {
    ChildStream input = ChildStream::Pipe;
    ChildStream output = ChildStream::Pipe;
    ChildStream errors = ChildStream::Pipe;
    // The child gets SIGTERM when the thread that started it ends, so that a test left hanging
    // takes its helpers with it instead of leaving them running with its streams open.
    bool end_with_starter = false;
    // How long a child still running at Stop has after SIGTERM before SIGKILL; zero sends
    // SIGKILL at once.
    std::chrono::milliseconds stop_grace{0};
};

// A program started with `argv` (argv[0] its path, no search). The destructor closes its input,
// stops it if it still runs (see ChildOptions::stop_grace) and reaps it.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {}) {
        // Everything the child needs is made here: between fork and exec the child of a process
        // with threads may only make async-signal-safe calls.
        std::vector<std::string> args = argv;
        std::vector<char*> arg_pointers;
        for (std::string& arg : args) arg_pointers.push_back(arg.data());
        arg_pointers.push_back(nullptr);
        if (arg_pointers.size() < 2) return;

        const ChildStream streams[3] = {options.input, options.output, options.errors};
        int child_ends[3] = {-1, -1, -1};
        int parent_ends[3] = {-1, -1, -1};
        int exec_error[2] = {-1, -1};
        bool ready = pipe2(exec_error, O_CLOEXEC) == 0;
        for (int fd = 0; fd < 3 && ready; ++fd) {
            if (streams[fd] == ChildStream::Pipe) {
                int ends[2];
                ready = pipe2(ends, O_CLOEXEC) == 0;
                if (!ready) break;
                // The child reads its input and writes its output and errors.
                child_ends[fd] = fd == 0 ? ends[0] : ends[1];
                parent_ends[fd] = fd == 0 ? ends[1] : ends[0];
            } else if (streams[fd] == ChildStream::Discard) {
                child_ends[fd] = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
                ready = child_ends[fd] >= 0;
            }
        }
        const pid_t starter = getpid();
        if (ready) pid_ = fork();
        if (ready && pid_ == 0) {
            if (options.end_with_starter) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != starter) _exit(127);  // the starter has gone already
            }
            for (int fd = 0; fd < 3; ++fd) {
                if (child_ends[fd] >= 0) dup2(child_ends[fd], fd);
            }
            execv(arg_pointers[0], arg_pointers.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(exec_error[1], &error, sizeof error);
            _exit(127);
        }
        for (int fd = 0; fd < 3; ++fd) {
            if (child_ends[fd] >= 0) close(child_ends[fd]);
        }
        if (exec_error[1] >= 0) close(exec_error[1]);
        if (pid_ > 0) {
            // The pipe closes at a successful exec; an errno arrives when the exec failed.
            int error = 0;
            ssize_t got = 0;
            do {
                got = read(exec_error[0], &error, sizeof error);
            } while (got < 0 && errno == EINTR);
            if (got > 0) {
                int status = 0;
                waitpid(pid_, &status, 0);
                pid_ = -1;
            }
        }
        if (exec_error[0] >= 0) close(exec_error[0]);
        if (pid_ <= 0) {
            for (int fd = 0; fd < 3; ++fd) {
                if (parent_ends[fd] >= 0) close(parent_ends[fd]);
            }
            return;
        }
        input_ = parent_ends[0];
        output_ = parent_ends[1];
        errors_ = parent_ends[2];
        stop_grace_ = options.stop_grace;
    }
    ~ChildProcess() {
        CloseInput();
        Stop();
        for (int fd : {output_, errors_}) {
            if (fd >= 0) close(fd);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the program runs (or ran): false when it could not be started.
    bool Started() const { return pid_ > 0; }

    void Write(const std::string& text) {
        std::size_t done = 0;
        while (input_ >= 0 && done < text.size()) {
            const ssize_t n = write(input_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    void CloseInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // One line of standard output (without its newline), or nothing within `timeout`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout) {
        return ReadLineFrom(output_, output_buffer_, timeout);
    }
    std::optional<std::string> ReadErrorLine(std::chrono::milliseconds timeout) {
        return ReadLineFrom(errors_, errors_buffer_, timeout);
    }
    // The read end of the output pipe, for a caller that reads it on a thread of its own; -1
    // without one. It stays open until the destructor.
    int OutputDescriptor() const { return output_; }

    // Waits for the end; its shell status (the exit code, or 128 + the signal), or nothing when
    // it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (Started() && !end_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                end_ = EndOf(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!end_) return std::nullopt;
        return end_->ShellStatus();
    }
    // Waits for the end, however long it takes.
    ChildEnd WaitForEnd() {
        if (Started() && !end_) {
            int status = 0;
            pid_t reaped = 0;
            do {
                reaped = waitpid(pid_, &status, 0);
            } while (reaped < 0 && errno == EINTR);
            end_ = reaped == pid_ ? EndOf(status) : ChildEnd{};
        }
        return end_.value_or(ChildEnd{});
    }

    // Ends the program if it still runs (SIGTERM and the stop grace, then SIGKILL) and reaps it.
    void Stop() {
        if (!Started() || end_) return;
        if (stop_grace_.count() > 0) {
            kill(pid_, SIGTERM);
            if (Wait(stop_grace_)) return;
        }
        kill(pid_, SIGKILL);
        WaitForEnd();
    }

private:
    static std::optional<std::string> ReadLineFrom(int fd, std::string& buffer, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const auto nl = buffer.find('\n'); nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            if (fd < 0) return std::nullopt;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n <= 0) return std::nullopt;  // closed
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, errors_ = -1;
    std::chrono::milliseconds stop_grace_{0};
    std::string output_buffer_, errors_buffer_;
    std::optional<ChildEnd> end_;
};

// Runs the program `argv` with this process's standard streams (`quiet`: its output and errors
// discarded) and waits for its end: its exit code, or -1 when it could not run or a signal
// ended it.
inline int RunProgram(const std::vector<std::string>& argv, bool quiet = false) {
    ChildOptions options;
    options.input = ChildStream::Share;
    options.output = quiet ? ChildStream::Discard : ChildStream::Share;
    options.errors = options.output;
    ChildProcess program(argv, options);
    if (!program.Started()) return -1;
    const ChildEnd end = program.WaitForEnd();
    return end.signal != 0 ? -1 : end.exit_code;
}

// Runs `body` in a forked copy of this process and returns how it ended; the child's exit code
// is what `body` returns (125 when it throws). The child is ended by SIGALRM after `deadline`, far
// beyond what the work takes, so that a call that waits for ever fails the test instead of
// stalling the suite.
inline ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(static_cast<unsigned>(deadline.count()));
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 125;
        }
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return ChildEnd{};
    return EndOf(status);
}

}  // namespace test_support
