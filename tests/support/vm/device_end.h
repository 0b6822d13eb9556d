// The host's end of a guest's serial device: the far side of /dev/ttyS1,
// played here at the guest's request. The guest asks on its control line
// (/dev/ttyS2), one command a line, and each command is answered with one
// line, "ok" and what it gives, or "failed" and why:
//
//     hello                 -> ok
//     send 40 01 00         -> ok         the bytes, sent on the device line
//     await 0d 5000         -> ok         once that byte came from the guest
//     received              -> ok 0d 0d   the bytes that came since the last ask
//     hangup                -> ok         the host's end of the line closed
//     connect               -> ok         and opened again
//     unplug                -> ok         the UART itself taken out of the guest
//     plug                  -> ok         and put back
//
// Both lines and QEMU's monitor are sockets that QEMU serves (VmOptions); a
// thread of its own connects to the lines and serves the commands until the
// object goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class DeviceEnd {
public:
    // Connects to both sockets, waiting up to `patience` for QEMU to make
    // them. Throws std::runtime_error when it cannot.
    DeviceEnd(std::string device_socket, std::string control_socket, std::string monitor_socket,
              std::chrono::milliseconds patience);
    ~DeviceEnd();
    DeviceEnd(const DeviceEnd&) = delete;
    DeviceEnd& operator=(const DeviceEnd&) = delete;

    // The commands served, one line each, for the message of a failure.
    std::string log() const { return log_; }

private:
    void serve();
    std::string answer(const std::string& command);
    void take_from_device();
    bool connect_device();
    // One command to QEMU's monitor: "ok", or "failed" and why.
    std::string monitor(const std::string& command);
    // What the monitor said to it.
    std::string monitor_said(const std::string& command);

    std::string device_socket_;
    std::string monitor_socket_;
    int device_ = -1;
    int control_ = -1;
    int stop_[2] = {-1, -1};
    std::vector<std::uint8_t> received_;
    std::string log_;  // the thread's until it has ended
    std::thread server_;
};

// A socket connected to the unix socket at `path`; -1 with errno set.
int connect_unix_socket(const std::string& path);
