/*
 * Opens a pseudo-terminal pair, moves bytes through its non-blocking master and looks at the line
 * through its slave. Write and Read loop over partial transfers and poll when the master has no
 * room or nothing to give. WaitUntilTaken and LineRate use the slave descriptor, so they must come
 * before ReleaseSlave; SlaveHeld opens the slave's path afresh and needs the master still open.
 */
#include "pty_pair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

}  // namespace

PtyPair::PtyPair() {
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) fail("openpty");
    slavePath = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // An open of its own (not a dup of the slave): a lock a test takes on
    // SlaveFd must go when that descriptor does.
    numberHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The destructor does not run when a constructor throws, so both descriptors are closed by
    // hand here. errno is saved first because close may overwrite it before fail() turns it into
    // text.
    if (numberHold < 0) {
        const int error = errno;
        ::close(slave);
        ::close(master);
        errno = error;
        fail("open pty slave");
    }
}

PtyPair::~PtyPair() {
    ReleaseSlave();
    CloseMaster();
    ::close(numberHold);
}

void PtyPair::ReleaseSlave() {
    if (slave >= 0) ::close(slave);
    // With -1 stored, a second call does nothing, so the destructor can follow a test that has
    // already released the slave.
    slave = -1;
}

void PtyPair::CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
}

void PtyPair::Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The queue towards the slave is full. Each wait lasts at most a second, but Write has
            // no deadline of its own: it goes on until somebody reads the slave.
            pollfd p{master, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else if (n < 0 && errno != EINTR) {
            fail("write on pty master");
        }
    }
}

Bytes PtyPair::Read(std::size_t count, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    Bytes got;
    while (got.size() < count) {
        std::uint8_t buffer[4096];
        // Asks for no more than is still missing, so that later bytes stay queued for the next
        // Read. With a count of 5000 the first read asks for 4096, and if it gets them all the
        // next asks for 904.
        const ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The number hold keeps a slave open, so the master never reads as
        // hung up while the program opens and closes its port.
        if (n < 0 && errno != EAGAIN) fail("read on pty master");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // The deadline is looked at only after a read found nothing, so bytes already waiting are
        // taken even with a deadline of zero.
        if (left.count() <= 0) break;
        pollfd p{master, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    return got;
}

Bytes PtyPair::ReadFor(std::chrono::milliseconds window) { return Read(SIZE_MAX, window); }

std::string missing_port_name() { return "/dev/penrelay-no-such-device"; }

bool PtyPair::SlaveHeld() const {
    const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("open pty slave");
    // A flock lock belongs to one open of the file, so this fresh open conflicts even with a lock
    // held in the same process. A lock gained by the check goes again when fd is closed.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool PtyPair::WaitUntilTaken(std::chrono::milliseconds deadline) const {
    const auto end = Clock::now() + deadline;
    for (;;) {
        int waiting = 0;
        if (::ioctl(slave, FIONREAD, &waiting) != 0) fail("FIONREAD on pty slave");
        if (waiting == 0) return true;
        if (Clock::now() >= end) return false;
        ::usleep(1000);
    }
}

std::uint32_t PtyPair::LineRate() const {
    termios t{};
    if (::tcgetattr(slave, &t) != 0) fail("tcgetattr on pty slave");
    static const std::pair<speed_t, std::uint32_t> rates[] = {
        {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
        {B200, 200},         {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
        {B2400, 2400},       {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
        {B57600, 57600},     {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
        {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
        {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
    };
    // A speed_t constant need not equal the rate it names, so the table translates it: B9600 gives
    // 9600.
    for (const auto& [speed, rate] : rates)
        if (cfgetospeed(&t) == speed) return rate;
    return 0;
}
