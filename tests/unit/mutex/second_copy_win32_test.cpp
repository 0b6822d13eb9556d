// The single-instance guard against the real Win32 named mutex: another
// process, started as a second copy of the program is, sees the guard.
// (mutex_test.cpp tests our POSIX mutex the same way, with fork.)
#include "platform/platform.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int second_copy(const std::string& name) { return run_process({MUTEX_PROBE, name}).exitStatus; }

class SecondCopy : public ::testing::Test {
protected:
    // Named mutexes are shared by the whole session: a name of our own.
    const std::string name = "penrelay-test-guard-" + std::to_string(GetCurrentProcessId());
};

TEST_F(SecondCopy, SeesAlreadyExistsWhileTheFirstHoldsTheGuard) {
    const HANDLE mine = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(second_copy(name), static_cast<int>(ERROR_ALREADY_EXISTS));

    const HANDLE again = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_EQ(second_copy(name), static_cast<int>(ERROR_ALREADY_EXISTS)) << "closing a second handle keeps it";

    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_TRUE(CloseHandle(mine));
    EXPECT_EQ(second_copy(name), static_cast<int>(ERROR_SUCCESS));
}

TEST_F(SecondCopy, NotOwningTheGuardStillKeepsItInExistence) {
    const HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(second_copy(name), static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(mine));
    EXPECT_EQ(second_copy(name), static_cast<int>(ERROR_SUCCESS));
}

}  // namespace
