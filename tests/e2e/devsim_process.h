// qbk-devsim started as a separate process on a private virtual bus. Its standard output (the
// ready line and, with --log, every frame) is collected with arrival times by a reader thread.
// The destructor asks it to end (SIGTERM), and kills it when it does not within a second. A test
// that leaves a hanging call behind never runs that destructor; the simulator then ends with the
// thread that started it (the test's main thread, so with the test program) instead of running on
// with the test's standard error open.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace e2e {

struct LogLine {
    std::chrono::steady_clock::time_point at;
    std::string text;
};

class DevsimProcess {
public:
    // `args` are the simulator's flags; the bus is added.
    DevsimProcess(const std::string& bus, std::vector<std::string> args)
        : process_(CommandLine(bus, std::move(args)), Options()) {
        if (process_.OutputDescriptor() >= 0) reader_ = std::thread([this] { Read(); });
    }
    ~DevsimProcess() {
        process_.Stop();
        if (reader_.joinable()) reader_.join();  // the pipe closed with the process
    }
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    bool WaitReady(std::chrono::milliseconds timeout) {
        return WaitFor([](const LogLine& l) { return l.text == "devsim ready"; }, timeout);
    }
    // Waits until some line collected so far, or arriving within `timeout`, matches.
    bool WaitFor(const std::function<bool(const LogLine&)>& match, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const LogLine& l : lines_) {
                if (match(l)) return true;
            }
            return false;
        });
    }
    std::vector<LogLine> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void ClearLines() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    // The folder of the built binaries: QBK_TEST_BIN_DIR, else this test's own folder (every
    // binary of the build lands in one).
    static std::string BinDir() {
        if (const char* dir = std::getenv("QBK_TEST_BIN_DIR"); dir != nullptr && *dir != '\0') return dir;
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string(".") : self.parent_path().string();
    }

private:
    static std::vector<std::string> CommandLine(const std::string& bus, std::vector<std::string> args) {
        args.insert(args.begin(), {BinDir() + "/qbk-devsim", "--bus", bus});
        return args;
    }
    static test_support::ChildOptions Options() {
        test_support::ChildOptions options;
        options.input = test_support::ChildStream::Share;
        options.errors = test_support::ChildStream::Share;
        options.end_with_starter = true;
        options.stop_grace = std::chrono::seconds(1);
        return options;
    }

    void Read() {
        std::string buffer;
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(process_.OutputDescriptor(), chunk, sizeof(chunk));
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
            const auto now = std::chrono::steady_clock::now();
            std::size_t start = 0;
            std::vector<LogLine> fresh;
            for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
                fresh.push_back({now, buffer.substr(start, nl - start)});
            }
            buffer.erase(0, start);
            if (!fresh.empty()) {
                std::lock_guard lock(mutex_);
                lines_.insert(lines_.end(), fresh.begin(), fresh.end());
                changed_.notify_all();
            }
        }
    }

    test_support::ChildProcess process_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LogLine> lines_;
};

}  // namespace e2e
