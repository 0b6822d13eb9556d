// Inside the guest: the far end of /dev/ttyS1, played by the host at our
// request over /dev/ttyS2 (tests/support/vm/device_end.h has the commands).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char GuestDevicePort[] = "/dev/ttyS1";

class DeviceLine {
public:
    // Opens the control line and greets the host; throws std::runtime_error
    // when the host does not answer.
    DeviceLine();
    ~DeviceLine();
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // Sends one command and gives the host's answer ("ok ...", "failed ...").
    std::string ask(const std::string& command, std::chrono::milliseconds patience = std::chrono::seconds(30));
    // The host sends these bytes on the device line; true when it did.
    bool send(const std::vector<std::uint8_t>& bytes);
    // Waits until the program has sent `byte` to the device.
    bool await(std::uint8_t byte, std::chrono::milliseconds patience, std::string& why);
    bool hang_up() { return ask("hangup") == "ok"; }
    bool reconnect() { return ask("connect") == "ok"; }

private:
    int fd_ = -1;
    std::string pending_;
};
