// PtyPair for the Windows build under Wine: tools/wine-run.sh links ptys in
// pairs with socat, maps them to COM ports, and names the pairs in
// PENRELAY_WINE_PORT_PAIRS ("COM1:COM2 COM3:COM4", program's side first).
// Each PtyPair takes a free pair: SlavePath gives the program's side, in the
// device namespace that every COM number needs ("\\.\COM1"),
// and the test plays the device on the other side, opened here.
//
// The runner holds every pty slave for the whole run, so the program may
// close and reopen its port, and nothing here has a slave of its own:
// SlaveFd is -1 and ReleaseSlave does nothing; MasterFd is a C runtime
// descriptor of the device side's handle. Closing the device's side does not
// hang up the program's side.
//
// What a pty shows through its slave (bytes waiting, the rate) is read here
// through a second handle to the program's port, which Wine allows. Whether
// the port is held cannot be seen under Wine (it does not keep a COM port
// for one opener): SlaveHeld says so and answers false.
#include "pty_pair.h"

#include "platform/platform.h"
#include "wine_behaviour.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

struct PortPair {
    std::string program;
    std::string device;
    bool taken = false;
};

std::mutex pairsLock;

// The pairs that the runner made, read once.
std::vector<PortPair>& port_pairs() {
    static std::vector<PortPair> pairs = [] {
        std::vector<PortPair> found;
        const char* list = std::getenv("PENRELAY_WINE_PORT_PAIRS");
        std::istringstream words(list != nullptr ? list : "");
        std::string word;
        while (words >> word) {
            const auto colon = word.find(':');
            // In the device namespace: a bare name reaches COM1..COM9 only.
            if (colon != std::string::npos)
                found.push_back({"\\\\.\\" + word.substr(0, colon), "\\\\.\\" + word.substr(colon + 1)});
        }
        return found;
    }();
    return pairs;
}

PortPair& take_pair() {
    std::lock_guard<std::mutex> guard(pairsLock);
    auto& pairs = port_pairs();
    if (pairs.empty()) {
        // No ports at all: the whole program is skipped, visibly (the serial
        // groups set SKIP_RETURN_CODE 77 for their tests).
        std::fprintf(stderr,
                     "SKIPPED: no COM port pairs; run under tools/wine-run.sh with socat installed "
                     "(PENRELAY_WINE_PORT_PAIRS)\n");
        std::exit(77);
    }
    for (auto& pair : pairs) {
        if (!pair.taken) {
            pair.taken = true;
            return pair;
        }
    }
    throw std::runtime_error("all " + std::to_string(pairs.size()) + " COM port pairs are in use");
}

void give_back(const std::string& program) {
    std::lock_guard<std::mutex> guard(pairsLock);
    for (auto& pair : port_pairs())
        if (pair.program == program) pair.taken = false;
}

HANDLE device_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

HANDLE open_line(const std::string& name) {
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A second handle to the program's side, for looking only.
class Watch {
public:
    explicit Watch(const std::string& name) : h_(open_line(name)) {}
    ~Watch() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Bytes waiting on the program's side; -1 where the port cannot be opened
    // twice (on Windows, unlike Wine).
    long Waiting() const {
        DWORD errors = 0;
        COMSTAT stat{};
        if (h_ == INVALID_HANDLE_VALUE || !ClearCommError(h_, &errors, &stat)) return -1;
        return static_cast<long>(stat.cbInQue);
    }
    void Purge() const {
        if (h_ != INVALID_HANDLE_VALUE) PurgeComm(h_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    }
    std::uint32_t Rate() const {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (h_ == INVALID_HANDLE_VALUE || !GetCommState(h_, &dcb)) return 0;
        return dcb.BaudRate;
    }

private:
    HANDLE h_;
};

}  // namespace

PtyPair::PtyPair() {
    const PortPair& pair = take_pair();
    slavePath = pair.program;
    try {
        const HANDLE h = open_line(pair.device);
        if (h == INVALID_HANDLE_VALUE) fail("cannot open the device's side " + pair.device);
        master = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
        if (master < 0) {
            CloseHandle(h);
            throw std::runtime_error("_open_osfhandle failed");
        }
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
        // Whatever an earlier user of the pair left unread, on either side,
        // goes: the runner holds the ptys, so their queues outlive a test.
        PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
        Watch(slavePath).Purge();
    } catch (...) {
        CloseMaster();
        give_back(slavePath);
        throw;
    }
}

PtyPair::~PtyPair() {
    CloseMaster();
    give_back(slavePath);
}

void PtyPair::ReleaseSlave() {}

void PtyPair::CloseMaster() {
    if (master >= 0) _close(master);
    master = -1;
}

void PtyPair::Write(const Bytes& bytes) {
    // A pty master's write is in the slave's queue when it returns; socat's
    // hop to the program's side takes a moment. Wait until the bytes show
    // there, or until someone takes them: a read already waiting, or the
    // reader thread.
    const Watch watch(slavePath);
    const long before = watch.Waiting();

    DWORD written = 0;
    if (!WriteFile(device_handle(master), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        fail("write on the device's side");

    if (before < 0) return;
    const long wanted = before + static_cast<long>(bytes.size());
    const auto end = Clock::now() + std::chrono::seconds(2);
    long seen = before;
    while (Clock::now() < end) {
        const long now = watch.Waiting();
        if (now < 0 || now >= wanted || now < seen) break;
        seen = now;
        Sleep(1);
    }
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

bool PtyPair::SlaveHeld() const {
    const HANDLE h = open_line(slavePath);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
    CloseHandle(h);
    if (running_under_wine())
        note_wine_difference("Wine lets anyone open a COM port that is held: SlaveHeld cannot see the holder");
    return false;
}

bool PtyPair::WaitUntilTaken(std::chrono::milliseconds deadline) const {
    const Watch watch(slavePath);
    const auto end = Clock::now() + deadline;
    for (;;) {
        const long waiting = watch.Waiting();
        if (waiting < 0) fail("cannot see what waits on " + slavePath);
        if (waiting == 0) return true;
        if (Clock::now() >= end) return false;
        Sleep(1);
    }
}

std::uint32_t PtyPair::LineRate() const { return Watch(slavePath).Rate(); }

// Wine maps unassigned low COM numbers to the host's /dev/ttyS*: stay above.
std::string missing_port_name() { return "\\\\.\\COM250"; }
