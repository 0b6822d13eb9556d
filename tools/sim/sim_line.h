// The simulator's end of the serial line: a pty of its own, or a device.
#pragma once

#include "tools/sim/line_schedule.h"
#include "tools/sim/stop_signals.h"

#include <cstdint>
#include <span>
#include <string>
#include <termios.h>

class SimLine {
public:
    // A new raw pty. Its slave stays open here for the whole run: a pty whose
    // slave nobody holds reads as hung up, and the program may open and close
    // its end at any time.
    static SimLine open_pty();
    // The device, opened without becoming our controlling terminal and set
    // to raw 8N1 at `speed`, with no flow control.
    static SimLine open_device(const std::string& path, speed_t speed);

    SimLine(SimLine&& other) noexcept;
    SimLine& operator=(SimLine&&) = delete;
    ~SimLine();

    const std::string& path() const { return devicePath; }
    bool is_own_pty() const { return heldSlave >= 0; }

    // The operations below return the number of the stop signal that ended
    // them early, or 0 when they ran to the end; failures throw SimError.

    // Until the carriage return that the program sends when it starts
    // reading. Everything else it sends is ignored.
    int wait_for_start(StopSignals& signals);
    // Sends the bytes, each piece no sooner than the schedule allows.
    int send(std::span<const std::uint8_t> bytes, const LineSchedule& schedule, StopSignals& signals);
    // Until the program has read everything sent (own pty) or the device has
    // put it on the wire. Closing before that would throw the rest away.
    int drain(StopSignals& signals);

private:
    SimLine(int io, int heldSlave, std::string path);

    int io;         // the pty's master, or the device
    int heldSlave;  // the pty's slave, -1 for a device
    std::string devicePath;
};
