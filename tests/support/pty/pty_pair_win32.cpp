// PtyPair for the Windows build under Wine: tools/wine-run.sh links two ptys
// with socat and maps them to a pair of COM ports, named in the environment.
// The program's side is PENRELAY_WINE_PORT ("COM1"): its name is what
// SlavePath gives. The test plays the device on PENRELAY_WINE_DEVICE_PORT,
// opened here. The runner holds both pty slaves for the whole run, so the
// program may close and reopen its port, and nothing here has a slave of its
// own to release: SlaveFd is -1, MasterFd a C runtime descriptor of the
// device's handle. Closing the device's side does not hang up the program's
// side.
#include "pty_pair.h"

#include "platform/platform.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

HANDLE device_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

HANDLE open_line(const std::string& name) {
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Bytes waiting on the program's side, seen through a handle of our own; -1
// where the port cannot be opened twice (on Windows, unlike Wine).
long waiting_on(HANDLE watch) {
    DWORD errors = 0;
    COMSTAT stat{};
    if (watch == INVALID_HANDLE_VALUE || !ClearCommError(watch, &errors, &stat)) return -1;
    return static_cast<long>(stat.cbInQue);
}

}  // namespace

PtyPair::PtyPair() {
    const char* program = std::getenv("PENRELAY_WINE_PORT");
    const char* device = std::getenv("PENRELAY_WINE_DEVICE_PORT");
    if (program == nullptr || device == nullptr) {
        // No pair: skipped, visibly (the serial groups set SKIP_RETURN_CODE 77).
        std::fprintf(stderr,
                     "SKIPPED: no COM port pair; run under tools/wine-run.sh with socat installed "
                     "(PENRELAY_WINE_PORT, PENRELAY_WINE_DEVICE_PORT)\n");
        std::exit(77);
    }
    slavePath = program;

    const HANDLE h = open_line(device);
    if (h == INVALID_HANDLE_VALUE) fail(std::string("cannot open the device's side ") + device);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) fail("GetCommState on the device's side");
    dcb.BaudRate = 115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    if (!SetCommState(h, &dcb)) fail("SetCommState on the device's side");
    // Each read waits at most 20 ms for its first byte and takes what waits.
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 20, 0, 5000};
    if (!SetCommTimeouts(h, &timeouts)) fail("SetCommTimeouts on the device's side");
    master = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (master < 0) {
        CloseHandle(h);
        throw std::runtime_error("_open_osfhandle failed");
    }
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::ReleaseSlave() {}

void PtyPair::CloseMaster() {
    if (master >= 0) _close(master);
    master = -1;
}

void PtyPair::Write(const Bytes& bytes) {
    // A pty master's write is in the slave's queue when it returns; socat's
    // hop to the program's side takes a moment. Wait until the bytes show
    // there (Wine lets us look through a second handle), or until someone
    // takes them: a read already waiting, or the reader thread.
    const HANDLE watch = open_line(slavePath);
    const long before = waiting_on(watch);

    DWORD written = 0;
    if (!WriteFile(device_handle(master), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        fail("write on the device's side");

    if (before >= 0) {
        const long wanted = before + static_cast<long>(bytes.size());
        const auto end = Clock::now() + std::chrono::seconds(3);
        long seen = before;
        while (Clock::now() < end) {
            const long now = waiting_on(watch);
            if (now < 0 || now >= wanted || now < seen) break;
            seen = now;
            Sleep(1);
        }
    }
    if (watch != INVALID_HANDLE_VALUE) CloseHandle(watch);
}

Bytes PtyPair::Read(std::size_t count, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    Bytes got;
    while (got.size() < count) {
        std::uint8_t buffer[4096];
        const DWORD ask = static_cast<DWORD>(std::min(sizeof buffer, count - got.size()));
        DWORD n = 0;
        if (!ReadFile(device_handle(master), buffer, ask, &n, nullptr)) fail("read on the device's side");
        got.insert(got.end(), buffer, buffer + n);
        if (n == 0 && Clock::now() >= end) break;
    }
    return got;
}

Bytes PtyPair::ReadFor(std::chrono::milliseconds window) { return Read(SIZE_MAX, window); }

// Wine maps unassigned low COM numbers to the host's /dev/ttyS*: stay above.
std::string missing_port_name() { return "COM250"; }
