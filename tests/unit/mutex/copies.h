// Copies of the program as far as the guard goes: child processes that make
// the named mutex at the same moment and report what they got.
#pragma once

#include <functional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

constexpr int kNullHandle = 250;
// A copy that could not become what the case asked for (setup in the child).
constexpr int kCopySetupFailed = 251;

// What a process gets from its own CreateMutexA (owner requested): 0 (made
// it), 183 (it existed already), or kNullHandle.
int create_result(const char* name);

constexpr int kPollDeadlineMs = 20000;

// A pipe between a test and its children, one byte at a time.
class Pipe {
public:
    Pipe() {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() { close_fd(fds_[0]); }
    void close_write() { close_fd(fds_[1]); }

    // One byte, or -1 at end of file or when nothing came before the deadline.
    int read_byte() const {
        pollfd p{fds_[0], POLLIN, 0};
        if (::poll(&p, 1, kPollDeadlineMs) != 1) return -1;
        unsigned char b = 0;
        return ::read(fds_[0], &b, 1) == 1 ? b : -1;
    }
    void write_byte(unsigned char b) const { (void)!::write(fds_[1], &b, 1); }

private:
    static void close_fd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fds_[2] = {-1, -1};
};

struct CopyResults {
    int made = 0;
    int existed = 0;
    int other = 0;       // a null handle, a failed setup, or no answer
    std::string others;  // what those copies reported, for the failure message
};

// Starts `copies` children, lets them make the mutex at once, and keeps the
// winners holding it until every copy has answered. Each child first runs
// `setUp` with its number (for instance to drop root); false there counts as
// `other`. Uses no gtest, so that a child of a test may run it too.
CopyResults copies_at_once(
    int copies, const std::string& name, const std::function<bool(int copy)>& setUp = [](int) { return true; });
