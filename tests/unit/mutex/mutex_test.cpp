// The single-instance guard: a named mutex seen from other processes.
#include "child.h"
#include "child_process.h"
#include "copies.h"
#include "platform/platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own runtime folder, so that nothing here meets a real
// copy of the program or another test run.
class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied into a string, because the setenv below may invalidate the pointer from getenv.
        // The nullopt keeps an unset variable apart from an empty one, so that TearDown can
        // restore either.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    TempFolder runtime_;
    std::optional<std::string> saved_;
    // A fixed name is enough here, because the lock lies in a folder that belongs to this fixture
    // object.
    const char* name_ = "penrelay-test-guard";
};

TEST_F(NamedMutex, FirstCreatorMakesItAndOthersSeeAlreadyExists) {
    HANDLE mine = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(runtime_.file(std::string(name_) + ".lock")));

    // The answer travels as the child's exit status, which has room for 183. The child's own
    // handle ends with the child, so these probes leave nothing behind for the next step.
    EXPECT_EQ(run_in_child([&] { return create_result(name_); }), static_cast<int>(ERROR_ALREADY_EXISTS));

    // A second handle in this process sees it too, and closing that one keeps it.
    HANDLE again = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_EQ(run_in_child([&] { return create_result(name_); }), static_cast<int>(ERROR_ALREADY_EXISTS));

    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_TRUE(CloseHandle(mine));
    // With both handles closed the name is free again: the new process gets 0, as a first creator
    // does.
    EXPECT_EQ(run_in_child([&] { return create_result(name_); }), static_cast<int>(ERROR_SUCCESS));
}

TEST_F(NamedMutex, ReleasedByTheKernelWhenItsHolderIsKilled) {
    Pipe ready, hold;
    pid_t holder = start_child([&] {
        ready.close_read();
        hold.close_write();
        int r = create_result(name_);
        ready.write_byte(static_cast<unsigned char>(r));
        hold.read_byte();  // until killed
        return 0;
    });
    // Without this the parent's own write end would stay open, and a holder that died before
    // answering would be noticed only at the deadline, not at once by end of file.
    ready.close_write();
    hold.close_read();
    // Waiting for the byte fixes the order: the holder has its mutex before this process tries for
    // it.
    ASSERT_EQ(ready.read_byte(), 0) << "the holder did not make the mutex";

    HANDLE refused = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Closed before the kill, so that the last create starts with no handle of this process open
    // on the name.
    EXPECT_TRUE(CloseHandle(refused));

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    // A holder ended by a signal gives -1 here. The wait is also needed for the order: kill only
    // sends the signal, while a process that has been waited for has had its descriptors closed by
    // the kernel.
    EXPECT_EQ(wait_child(holder), -1);

    HANDLE after = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(after));
}

// Several copies released at the same moment: exactly one makes the mutex.
TEST_F(NamedMutex, OfCopiesStartingAtOnceExactlyOneWins) {
    constexpr int kCopies = 6;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        // A new name for each round, so no round meets a lock file from an earlier one. With 6
        // copies, a good round counts 1 made, 5 existed and 0 other.
        const CopyResults r = copies_at_once(kCopies, "penrelay-test-race-" + std::to_string(round));
        ASSERT_EQ(r.other, 0) << "round " << round << ": copies reported" << r.others;
        ASSERT_EQ(r.made, 1) << "round " << round;
        ASSERT_EQ(r.existed, kCopies - 1) << "round " << round;
    }
}

// A program started from ours (the browser, from the About box) must not keep
// the guard after our copy has ended.
TEST_F(NamedMutex, NotInheritedByProgramsItStarts) {
    // Made before the sleeper starts, so that its descriptor is open at the moment when it could
    // be inherited.
    HANDLE h = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(h, nullptr);
    // The start returns after the exec; the end of the scope kills it.
    const ChildProcess sleeper({"/bin/sleep", "300"}, ChildOptions().streams_inherited());

    // The sleeper is still running here. A descriptor that had survived its exec would keep the
    // lock, and the child below would report 183 instead of 0.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(run_in_child([&] { return create_result(name_); }), static_cast<int>(ERROR_SUCCESS));
}

TEST_F(NamedMutex, ReleaseNeedsOwnership) {
    HANDLE mine = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(mine, nullptr);
    HANDLE other = CreateMutexA(nullptr, TRUE, name_);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(ReleaseMutex(other)) << "a handle to an existing mutex does not own it";
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mine));
    // The handle is still open, but the first release gave up its ownership, so a second one fails
    // like a release by a non-owner.
    EXPECT_FALSE(ReleaseMutex(mine));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_TRUE(CloseHandle(mine));
    // Once closed, the handle is no longer recognised: closing or releasing it reports
    // ERROR_INVALID_HANDLE, not ERROR_NOT_OWNER.
    EXPECT_FALSE(CloseHandle(mine));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReleaseMutex(mine));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Existence and ownership are separate: an unowned mutex still makes other processes see 183, but
// its creator cannot release it.
TEST_F(NamedMutex, NotOwnedWhenOwnershipNotRequested) {
    HANDLE h = CreateMutexA(nullptr, FALSE, name_);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(run_in_child([&] { return create_result(name_); }), static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(NamedMutex, NameWithSlashIsRefusedNotUsedAsPath) {
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, "../escape"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, ""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
    // Joined to the runtime folder as a path, the name "../escape" would put its lock file here,
    // one level above.
    EXPECT_FALSE(std::filesystem::exists(runtime_.path() + "/../escape.lock"));
}

// Without a runtime folder the lock lies in /tmp, shared with every user.
class NamedMutexInTmp : public NamedMutex {
protected:
    void SetUp() override {
        // The base must run first: it saves the caller's variable before the unset below loses it.
        NamedMutex::SetUp();
        ::unsetenv("XDG_RUNTIME_DIR");
        // For process 4321 of user 1000 this gives /tmp/penrelay-test-tmp-4321-1000.lock.
        lock_ = "/tmp/" + name + "-" + std::to_string(::geteuid()) + ".lock";
        // Process numbers are reused, so a run that was cut short may have left a file of this
        // name.
        std::filesystem::remove(lock_);
    }
    void TearDown() override {
        // This removes a symbolic link itself, not its target, and a missing file is no error, so
        // it suits every test of the fixture.
        std::filesystem::remove(lock_);
        NamedMutex::TearDown();
    }
    std::string name = "penrelay-test-tmp-" + std::to_string(::getpid());
    std::string lock_;
};

TEST_F(NamedMutexInTmp, LockFileIsPrivateToTheUser) {
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr);
    struct stat st {};
    // Uses lstat, because stat would follow a link and describe its target instead of what lies at
    // the path.
    ASSERT_EQ(::lstat(lock_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(run_in_child([&] { return create_result(name.c_str()); }), static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(NamedMutexInTmp, PlantedSymbolicLinkIsNotFollowed) {
    TempFolder elsewhere;
    const std::string victim = elsewhere.file("victim");
    // The target does not exist yet. An open that creates files and follows the link would make
    // it, so its absence at the end shows that the link was not followed.
    ASSERT_EQ(::symlink(victim.c_str(), lock_.c_str()), 0);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, name.c_str()), nullptr);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(NamedMutexInTmp, FileOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file owned by another user";
    write_text_file(lock_, "");
    // Root passes ordinary permission checks, so the file's mode alone would not keep this process
    // out; the refusal has to depend on who owns the file.
    ASSERT_EQ(::chown(lock_.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
