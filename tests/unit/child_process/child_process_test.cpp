// The one process launcher of the tests and benchmarks, on real programs.
#include "child_process.h"
#include "run_process.h"
#include "thread_report.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous: only a fault makes a wait last this long.
constexpr auto Patience = 60s;

constexpr char Shell[] = "/bin/sh";
constexpr char Sleep[] = "/bin/sleep";

// The value the child sees of PENRELAY_TEST_VARIABLE, or "unset".
std::string variable_in_child(const std::vector<std::string>& entries) {
    ChildProcess child({Shell, "-c", "printf %s \"${PENRELAY_TEST_VARIABLE-unset}\""},
                       ChildOptions().with_environment(entries));
    EXPECT_EQ(child.wait_exit(Patience), ChildExit{0});
    return child.out();
}

struct EnvironmentCase {
    const char* name;
    std::vector<std::string> entries;
    std::string seen;
};

class Environment : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    void SetUp() override { ::setenv("PENRELAY_TEST_VARIABLE", "ours", 1); }
    void TearDown() override { ::unsetenv("PENRELAY_TEST_VARIABLE"); }
};

TEST_P(Environment, IsOursChangedByTheEntriesInTheirOrder) {
    EXPECT_EQ(variable_in_child(GetParam().entries), GetParam().seen);
    // run_process builds it the same way.
    std::vector<std::string> argv = {Shell, "-c", "printf %s \"${PENRELAY_TEST_VARIABLE-unset}\""};
    EXPECT_EQ(run_process(argv, {}, GetParam().entries).out, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Environment,
    ::testing::Values(EnvironmentCase{"Inherited", {}, "ours"},
                      EnvironmentCase{"Replaced", {"PENRELAY_TEST_VARIABLE=theirs"}, "theirs"},
                      EnvironmentCase{"EmptyValue", {"PENRELAY_TEST_VARIABLE="}, ""},
                      EnvironmentCase{"Removed", {"PENRELAY_TEST_VARIABLE"}, "unset"},
                      EnvironmentCase{"RemovedThenSet", {"PENRELAY_TEST_VARIABLE", "PENRELAY_TEST_VARIABLE=b"}, "b"},
                      EnvironmentCase{"SetRemoved", {"PENRELAY_TEST_VARIABLE=b", "PENRELAY_TEST_VARIABLE"}, "unset"},
                      EnvironmentCase{"LastOneCounts", {"PENRELAY_TEST_VARIABLE=a", "PENRELAY_TEST_VARIABLE=b"}, "b"},
                      EnvironmentCase{"OthersAlone", {"PENRELAY_TEST_OTHER=x", "PENRELAY_TEST_VARIABLEX"}, "ours"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChildEnvironment, HoldsEachVariableOnce) {
    ::setenv("PENRELAY_TEST_VARIABLE", "ours", 1);
    const auto environment = environment_with({"PENRELAY_TEST_VARIABLE=a", "PENRELAY_TEST_VARIABLE=b"});
    ::unsetenv("PENRELAY_TEST_VARIABLE");
    int seen = 0;
    for (const auto& e : environment) seen += e.rfind("PENRELAY_TEST_VARIABLE=", 0) == 0;
    EXPECT_EQ(seen, 1);
}

// The input is written while the output is read: a child that echoes more
// than a pipe holds must not stall either side.
TEST(ChildStreams, InputComesBackThroughOutputOfAnySize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{1} << 20}) {
        std::string input(size, 'x');
        for (std::size_t i = 0; i < size; ++i) input[i] = static_cast<char>('a' + i % 26);
        ChildProcess cat({"/bin/cat"}, ChildOptions().with_input(input));
        EXPECT_EQ(cat.wait_exit(Patience), ChildExit{0}) << size;
        EXPECT_EQ(cat.out(), input) << size;
        EXPECT_EQ(cat.err(), "");
    }
}

TEST(ChildStreams, OutputAndErrorApartAndComplete) {
    // More than a pipe holds, written just before the end: all of it is
    // there once the end is told.
    ChildProcess child({Shell, "-c", "head -c 1048576 /dev/zero; echo said >&2; exit 3"});
    EXPECT_EQ(child.wait_exit(Patience), ChildExit{3});
    EXPECT_EQ(child.out(), std::string(1u << 20, '\0'));
    EXPECT_EQ(child.err(), "said\n");
    EXPECT_EQ(run_process({Shell, "-c", "echo out; echo err >&2; exit 4"}).exitStatus, 4);
}

TEST(ChildStreams, OutputIsThereWhileItRuns) {
    ChildProcess child({Shell, "-c", "echo one; echo two >&2; echo three; exec /bin/sleep 300"});
    EXPECT_TRUE(child.wait_for_lines(2, Patience)) << child.out();
    EXPECT_TRUE(child.wait_for_out("three", Patience)) << child.out();
    EXPECT_TRUE(child.wait_for_err("two", Patience)) << child.err();
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.out(), "one\nthree\n");
}

// A wait for output that the child ends without writing gives up at its
// end, not at the deadline.
TEST(ChildStreams, WaitsForOutputEndWithTheChild) {
    ChildProcess child({Shell, "-c", "echo one; echo err >&2"});
    EXPECT_FALSE(child.wait_for_lines(2, 24h));
    EXPECT_FALSE(child.wait_for_out("two", 24h));
    EXPECT_FALSE(child.wait_for_err("two", 24h));
    EXPECT_EQ(child.wait_exit(Patience), ChildExit{0});
}

TEST(ChildStreams, AppendedToAFileWithNothingToRead) {
    TempFolder folder;
    const std::string log = folder.file("output.log");
    write_text_file(log, "before\n");
    ChildProcess child({Shell, "-c", "echo out; echo err >&2; cat"}, ChildOptions().output_appended_to(log));
    EXPECT_EQ(child.wait_exit(Patience), ChildExit{0});
    EXPECT_EQ(read_text_file(log), "before\nout\nerr\n");
    EXPECT_EQ(child.out(), "");
    EXPECT_FALSE(child.wait_for_out("out", 24h));
}

TEST(ChildStreams, InheritedAreOurs) {
    TempFolder folder;
    const std::string log = folder.file("ours.log");
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    const int saved = ::dup(1);
    ASSERT_EQ(::dup2(file, 1), 1);
    std::optional<ChildExit> ended;
    {
        ChildProcess child({Shell, "-c", "echo from the child"}, ChildOptions().streams_inherited());
        ended = child.wait_exit(Patience);
    }
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(ended, ChildExit{0});
    EXPECT_EQ(read_text_file(log), "from the child\n");
}

TEST(ChildStart, AProgramThatCannotStartThrows) {
    EXPECT_THROW(ChildProcess({"/nonexistent/penrelay-test-program"}), std::runtime_error);
    EXPECT_THROW(ChildProcess({}), std::invalid_argument);
    EXPECT_THROW(ChildProcess({Shell}, ChildOptions().output_appended_to("/nonexistent/folder/log")),
                 std::runtime_error);
}

TEST(ChildStart, FoundOnPathOnlyWhenAsked) {
    EXPECT_THROW(ChildProcess({"penrelay-test-no-such-program"}, ChildOptions().found_on_path()), std::runtime_error);
    ChildProcess child({"sh", "-c", "exit 7"}, ChildOptions().found_on_path());
    EXPECT_EQ(child.wait_exit(Patience), ChildExit{7});
}

TEST(ChildEnd, RunningUntilItEnds) {
    ChildProcess child({Sleep, "300"});
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.wait_exit(0ms), std::nullopt);
    EXPECT_EQ(child.exit(), std::nullopt);
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait_exit(Patience), (ChildExit{-1, SIGTERM}));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exit(), (ChildExit{-1, SIGTERM}));
    EXPECT_EQ(describe(*child.exit()), "signal 15 (Terminated)");
    EXPECT_EQ(describe(ChildExit{2}), "exit status 2");
}

// running() says what the kernel says at the moment: a child that has
// ended is not running, however soon it is asked.
TEST(ChildEnd, NotRunningOnceEnded) {
    ChildProcess child({Shell, "-c", "echo ending"});
    ASSERT_TRUE(child.wait_for_out("ending", Patience));
    // Ended by now, whether the launcher has reaped it yet (ECHILD) or not.
    siginfo_t info{};
    const int ended = ::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT);
    ASSERT_TRUE(ended == 0 || errno == ECHILD) << std::strerror(errno);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exit(), ChildExit{0});
}

TEST(ChildEnd, OneStillRunningIsKilledAndReapedAtTheEnd) {
    pid_t pid = 0;
    {
        ChildProcess child({Sleep, "300"});
        pid = child.pid();
    }
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH) << "the child was left running or unreaped";
}

// The launcher's child starts clean whatever the test's thread has blocked
// or ignored, unless it is to keep them, as a wrapper's command does.
struct SignalCase {
    const char* name;
    bool keepingSignals;
    int endedBy;
};

class StartingSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StartingSignals, AreCleanUnlessKept) {
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const auto oldInt = std::signal(SIGINT, SIG_IGN);
    ChildOptions options;
    if (GetParam().keepingSignals) options.keeping_signals();
    ChildProcess child({Sleep, "300"}, options);
    std::signal(SIGINT, oldInt);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    // SIGINT ends it when it starts clean; kept ignored, SIGTERM (kept
    // blocked) waits, and only SIGKILL ends it.
    child.signal(SIGINT);
    child.signal(SIGTERM);
    if (GetParam().keepingSignals) child.signal(SIGKILL);
    EXPECT_EQ(child.wait_exit(Patience), (ChildExit{-1, GetParam().endedBy}));
}

INSTANTIATE_TEST_SUITE_P(Start, StartingSignals,
                         ::testing::Values(SignalCase{"Clean", false, SIGINT}, SignalCase{"Kept", true, SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the adopted grandchild ended; nullopt when it still runs at the
// deadline.
std::optional<int> reaped(pid_t grandchild) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int status = 0;
    while (::waitpid(grandchild, &status, WNOHANG) != grandchild) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
    return status;
}

// A child of a shell that leads the group; with this process as the
// subreaper, the grandchild comes back to us to be reaped when the shell
// has gone.
TEST(ChildGroup, TheSignalReachesTheWholeGroup) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildProcess shell({Shell, "-c", "/bin/sleep 300 & echo $!; wait"}, ChildOptions().in_own_process_group());
    ASSERT_TRUE(shell.wait_for_lines(1, Patience));
    const pid_t grandchild = std::stoi(shell.out());
    EXPECT_EQ(::getpgid(grandchild), shell.pid());
    EXPECT_EQ(::getpgid(shell.pid()), shell.pid());
    EXPECT_FALSE(shell.group_gone());

    shell.signal(SIGTERM);
    EXPECT_EQ(shell.wait_exit(Patience), (ChildExit{-1, SIGTERM}));
    const std::optional<int> status = reaped(grandchild);
    ASSERT_TRUE(status) << "the shell's child did not end";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    EXPECT_TRUE(shell.group_gone());
}

TEST(ChildGroup, WhatIsLeftOfTheGroupIsKilledAtTheEnd) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    pid_t grandchild = 0;
    {
        // The shell ends at once and leaves its child running in the group.
        ChildProcess shell({Shell, "-c", "/bin/sleep 300 & echo $!"}, ChildOptions().in_own_process_group());
        ASSERT_EQ(shell.wait_exit(Patience), ChildExit{0});
        grandchild = std::stoi(shell.out());
        EXPECT_FALSE(shell.group_gone());
    }
    const std::optional<int> status = reaped(grandchild);
    ASSERT_TRUE(status) << "the shell's child was left running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
}

// A process of the group that has ended but is not reaped yet (its parent
// gone, the reaper not yet come) runs no more. The grandchild is ended only
// once the shell has gone: a shell may reap a child that ends before it
// exits itself, and then there would be nothing left to look at.
TEST(ChildGroup, OneEndedButNotYetReapedDoesNotCount) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildProcess shell({Shell, "-c", "/bin/sleep 300 & echo $!"}, ChildOptions().in_own_process_group());
    ASSERT_EQ(shell.wait_exit(Patience), ChildExit{0});
    const pid_t grandchild = std::stoi(shell.out());
    ASSERT_EQ(::kill(grandchild, SIGKILL), 0) << std::strerror(errno);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(grandchild), &info, WEXITED | WNOWAIT), 0) << std::strerror(errno);
    EXPECT_EQ(::kill(-shell.pid(), 0), 0) << "the kernel no longer counts it in the group";
    EXPECT_TRUE(shell.group_gone());
    const std::optional<int> status = reaped(grandchild);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
}

// What a test shows of a program that missed its deadline: each thread with
// the state it waits in, and its stack where gdb is installed.
TEST(ThreadReport, NamesEachThreadOfAWaitingProcessAndWhereItWaits) {
    ChildProcess sleeper({Sleep, "30"});
    // Asleep once its state reads S (it may still be starting).
    std::string report;
    for (int tries = 0; tries < 600; ++tries) {
        report = thread_report(sleeper.pid());
        if (report.find(" sleep S ") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(report.find("threads of process " + std::to_string(sleeper.pid())), std::string::npos) << report;
    EXPECT_NE(report.find(" sleep S "), std::string::npos) << report;
    if (report.find("no gdb installed") == std::string::npos) {
        EXPECT_NE(report.find("#0 "), std::string::npos) << "no stack from gdb:\n" << report;
    }
    sleeper.signal(SIGKILL);
    EXPECT_TRUE(sleeper.wait_exit(Patience));
}

}  // namespace
