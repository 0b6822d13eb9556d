// A device that goes away (the master closed) hangs up the program's side,
// and its path names nothing for as long as the pair lives, even once the
// program and the test have let go of the slave: a program that goes on
// trying that path, as it does after a loss, must not open the next pty
// made on this machine, which would be another test's device.
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

int open_slave(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

TEST(PtyPair, ADeviceGoneHangsUpItsOpenerAndItsPathNamesNoNewPty) {
    PtyPair device;
    const std::string path = device.SlavePath();
    const int program = open_slave(path);
    ASSERT_GE(program, 0);
    device.ReleaseSlave();

    device.CloseMaster();
    int waiting = 0;
    const int asked = ::ioctl(program, FIONREAD, &waiting);
    const int error = errno;
    EXPECT_NE(asked, 0) << "the opener's side is not hung up";
    EXPECT_EQ(error, EIO);
    ::close(program);

    // Made as other tests make theirs; the lowest free number goes first.
    std::vector<std::unique_ptr<PtyPair>> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<PtyPair>());
        EXPECT_NE(others.back()->SlavePath(), path) << "a new pty took the path of the device gone";
    }
    const int again = open_slave(path);
    EXPECT_LT(again, 0) << path << " opens again";
    if (again >= 0) ::close(again);
}

}  // namespace
