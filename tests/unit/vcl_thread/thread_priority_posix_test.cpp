// The priority a TThread asks for on Linux: granted to root, and refused to
// an unprivileged user, who then runs at normal.
#include "cycling_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int Highest = 2;  // THREAD_PRIORITY_HIGHEST

// Notes the nice value its thread runs at.
class NiceRecordingThread : public CyclingThread {
public:
    ~NiceRecordingThread() override {
        Terminate();
        WaitFor();
    }

    std::atomic<int> niceInBody{99};

protected:
    void Execute() override {
        niceInBody = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        CyclingThread::Execute();
    }
};

TEST(Thread, HighestPriorityWhenGranted) {
    if (::geteuid() != 0) GTEST_SKIP() << "raising a thread's priority needs root here";
    NiceRecordingThread t;
    t.SetPriority(Highest);
    EXPECT_EQ(t.GetPriority(), Highest);
    t.Start();
    ASSERT_TRUE(t.WaitForCycles(1));
    EXPECT_EQ(t.niceInBody, -10);
}

// Without the right to raise its priority the thread runs at normal.
TEST(Thread, RefusedPriorityRunsAtNormal) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an unprivileged user";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        int status = 0;
        {
            NiceRecordingThread t;
            t.SetPriority(Highest);
            t.Start();
            if (!t.WaitForCycles(2))
                status = 1;
            else if (t.niceInBody != 0)
                status = 2;
        }
        ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: did not run, 2: not at normal priority, 3: could not drop root";
}

}  // namespace
