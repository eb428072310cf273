/*
 * Checks ChildProcess and its helpers against real programs. ChildProcess talks to a child through
 * pipes on its standard streams, reads output and error lines separately, and reports a program
 * that never started. RunProgram returns only an exit code. Stop sends SIGTERM, then SIGKILL once
 * the grace is over. RunInChild reports exit codes and signals through ChildEnd.
 */
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {
namespace {

using namespace std::chrono_literals;

// Wide enough for a child to start on a busy machine; nothing here waits for it when all is well.
constexpr std::chrono::milliseconds kPatience = 30s;

TEST(ChildProcess, TalksThroughItsPipes) {
    ChildProcess cat({"/bin/cat"});
    ASSERT_TRUE(cat.Started());
    cat.Write("first\nsecond\n");
    // ReadLine gives each line without its newline, in the order cat echoes them back.
    EXPECT_EQ(cat.ReadLine(kPatience), std::optional<std::string>("first"));
    EXPECT_EQ(cat.ReadLine(kPatience), std::optional<std::string>("second"));
    cat.CloseInput();
    // Closing the input makes cat finish, so a further ReadLine finds the output closed and
    // returns nullopt instead of waiting out kPatience.
    EXPECT_EQ(cat.ReadLine(kPatience), std::nullopt) << "the output closed with the program";
    EXPECT_EQ(cat.Wait(kPatience), std::optional<int>(0));
}

TEST(ChildProcess, ReadsErrorsApartFromOutput) {
    ChildProcess shell({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"});
    ASSERT_TRUE(shell.Started());
    // The error line is read first although the script prints it second, which only works if
    // errors come through their own pipe.
    EXPECT_EQ(shell.ReadErrorLine(kPatience), std::optional<std::string>("err"));
    EXPECT_EQ(shell.ReadLine(kPatience), std::optional<std::string>("out"));
    EXPECT_EQ(shell.Wait(kPatience), std::optional<int>(3));
}

TEST(ChildProcess, AProgramThatCannotRunIsNotStarted) {
    ChildProcess missing({"/nonexistent/program"});
    EXPECT_FALSE(missing.Started());
    // A child that never started has no status and no output: both calls return nullopt at once,
    // even with no time to wait.
    EXPECT_EQ(missing.Wait(0ms), std::nullopt);
    EXPECT_EQ(missing.ReadLine(0ms), std::nullopt);
    EXPECT_EQ(RunProgram({"/nonexistent/program"}), -1);
    EXPECT_EQ(RunProgram({}), -1);
}

TEST(ChildProcess, RunProgramGivesTheExitCode) {
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", "exit 0"}), 0);
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", "echo not shown; exit 4"}, true), 4);
    // A child ended by a signal yields -1 here, not 128 + 9.
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", "kill -9 $$"}), -1) << "a signal is no exit code";
}

TEST(ChildProcess, StopEndsAProgramStillRunning) {
    struct Case {
        const char* name;
        const char* script;
        std::chrono::milliseconds grace;
        int signal;
    };
    const Case cases[] = {
        {"no grace", "exec sleep 60", 0ms, SIGKILL},
        {"ends on SIGTERM", "exec sleep 60", 10s, SIGTERM},
        // SIGTERM ignored: SIGKILL once the grace is over.
        {"ignores SIGTERM", "trap '' TERM; exec sleep 60", 200ms, SIGKILL},
    };
    for (const Case& c : cases) {
        ChildOptions options;
        options.input = ChildStream::Discard;
        options.output = ChildStream::Discard;
        options.errors = ChildStream::Discard;
        options.stop_grace = c.grace;
        // The scripts use exec so that sleep itself receives the signals. In the third case the
        // ignored SIGTERM carries over the exec, so only SIGKILL ends it.
        ChildProcess sleeper({"/bin/sh", "-c", c.script}, options);
        ASSERT_TRUE(sleeper.Started()) << c.name;
        EXPECT_EQ(sleeper.Wait(50ms), std::nullopt) << c.name << ": ended before Stop";
        sleeper.Stop();
        EXPECT_EQ(sleeper.WaitForEnd().signal, c.signal) << c.name;
        // After a signal, Wait reports the shell's convention, 128 + signal; SIGTERM (15) gives
        // 143.
        EXPECT_EQ(sleeper.Wait(0ms), std::optional<int>(128 + c.signal)) << c.name;
    }
}

TEST(RunInChild, ReportsHowTheChildEnded) {
    EXPECT_EQ(RunInChild([] { return 7; }).exit_code, 7);
    // An exception that escapes the body is caught in the child and turned into exit code 125.
    EXPECT_EQ(RunInChild([]() -> int { throw 1; }).exit_code, 125);
    const ChildEnd killed = RunInChild([] {
        raise(SIGKILL);
        return 0;
    });
    EXPECT_EQ(killed.signal, SIGKILL) << killed.Describe();
    EXPECT_EQ(killed.ShellStatus(), 128 + SIGKILL);
}

}  // namespace
}  // namespace test_support
