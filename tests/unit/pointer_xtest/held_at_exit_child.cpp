// A process whose reader thread has read a port and injected one move
// (held, its cycle not over) when the process ends: exit(0) from the main
// thread while the reader still waits. Usage: held_at_exit_child DX DY
#include "platform/platform.h"
#include "pty_pair.h"
#include "serial/CommPort.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const auto dx = static_cast<DWORD>(std::atoi(argv[1]));
    const auto dy = static_cast<DWORD>(std::atoi(argv[2]));
    PtyPair device;
    TCommPort port;
    port.SetPortName(device.SlavePath());
    port.Open();
    device.Write(Bytes{0x40, 0x00, 0x00});

    std::mutex mutex;
    std::condition_variable changed;
    bool injected = false;
    std::thread reader([&] {
        std::uint8_t buffer[3];
        std::uint32_t got = 0;
        while (got < 3) got += port.Read(buffer + got, 3 - got);
        mouse_event(MOUSEEVENTF_MOVE, dx, dy, 0, 0);
        std::unique_lock lock(mutex);
        injected = true;
        changed.notify_all();
        changed.wait(lock, [] { return false; });  // until the process ends
    });
    reader.detach();
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return injected; });
    std::exit(0);
}
