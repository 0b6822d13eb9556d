// A pseudo-terminal standing in for a serial device: the program opens the
// slave by its path, the test plays the device on the master.
//
// The fixture holds its own slave descriptor until released (its line
// settings, locks and flow are the tests' to look at). Closing the master is
// how a test makes the device go away: the program's side hangs up and the
// slave's path is gone.
//
// The pty's number stays taken for as long as the pair lives, also once the
// master is closed: the kernel gives a pty's number to the next pty made
// (anywhere on the machine) as soon as no descriptor of the old one is left
// open, and a program that still tries the old path, as it does after its
// device went away, would open another test's device. So the path of a
// device gone names nothing, as the path of a pulled adapter does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class PtyPair {
public:
    PtyPair();  // throws std::runtime_error if no pty can be had
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    int MasterFd() const { return master; }
    // The fixture's own slave descriptor, -1 once released.
    int SlaveFd() const { return slave; }
    void ReleaseSlave();

    // Writes all bytes on the master (as the device sending them).
    void Write(const Bytes& bytes);
    // Reads from the master (what the program sent) until `count` bytes have
    // come or the deadline passes; gives what came.
    Bytes Read(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Whatever arrives within `window`; for checking that nothing more came.
    Bytes ReadFor(std::chrono::milliseconds window);

    // Whether someone holds the slave for exclusive use (the lock a port takes).
    bool SlaveHeld() const;
    // The line's rate in bits per second as the program last set it; 0 for
    // a rate that has no number here.
    std::uint32_t LineRate() const;
    // Waits until every byte written on the master has been read from the
    // slave (needs the fixture's slave descriptor). False at the deadline.
    bool WaitUntilTaken(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

    void CloseMaster();

private:
    int master = -1;
    int slave = -1;
    // A slave descriptor of its own, never read or locked, that keeps the
    // number taken until the pair goes.
    int numberHold = -1;
    std::string slavePath;
};

// A port name that names no device here, for tests of a missing device.
std::string missing_port_name();
