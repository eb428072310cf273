// Running programs as other users of this machine, for tests of what one local user can do to
// another: it takes root, and setpriv to become the other user.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Why this process cannot run programs as other users; empty when it can.
inline std::string WhyNoOtherUsers() {
    if (::geteuid() != 0) return "running programs as other users needs root";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " (util-linux) is missing";
    return {};
}

// A user id that no account has and no other test run uses at the same time (`n` tells apart
// the users of one test): far above the ids of real accounts, and apart for every process id.
inline uid_t UnusedUserId(unsigned n) {
    return static_cast<uid_t>(2'000'000'000u + static_cast<unsigned>(::getpid()) * 4u + n);
}

struct RunResult {
    int exit_code = -1;  // 128 + signal when it was killed
    std::string out;
    std::string err;
};

// Runs `argv` (its first element an absolute path) as user and group `uid` with no other groups,
// with exactly `environment` ("NAME=value" each), `input` on its standard input; waits for its end.
inline RunResult RunAsUser(uid_t uid, const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& input = {}) {
    RunResult result;
    int in[2], out[2], err[2];
    // The input goes through a socket: a send to a child that ended early fails instead of
    // raising SIGPIPE in the test.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0)
        return result;
    std::vector<std::string> command = {kSetpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                                        "--clear-groups", "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (auto& a : command) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env_copy = environment;
    std::vector<char*> env;
    for (auto& e : env_copy) env.push_back(e.data());
    env.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execve(kSetpriv, args.data(), env.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (child < 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        return result;
    }
    // Small input: it fits the socket's buffer, so sending it before reading cannot wait on the child.
    (void)!::send(in[1], input.data(), input.size(), MSG_NOSIGNAL);
    ::shutdown(in[1], SHUT_WR);
    ::close(in[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace test_support
