// penrelay-sim running in the background, driven from a test as the program
// would drive it: read the pty's path, open the port, send the carriage
// return, read what arrives. Every wait has a generous deadline and fails
// the test instead of hanging.
#pragma once

#include "child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SimSession {
public:
    // Starts the simulator with these arguments (after the program's path),
    // environment entries as run_process takes them.
    explicit SimSession(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // The first line of its standard output, without the newline; empty if
    // none came before the deadline or it exited first.
    std::string read_path();
    // Opens the pty slave at path, raw, as the program opens its port.
    bool open_port(const std::string& path);
    // Reads and writes through fd instead: the test's own pty master.
    void use_port(int fd) { port = fd; }

    bool wait_for_stderr(std::string_view text);
    void write_port(std::string_view bytes);
    // Until at least count bytes have arrived from the port in all.
    bool wait_for_port_bytes(std::size_t count);
    // Everything until the simulator's end of the line closes.
    bool read_port_until_closed();
    // True if no byte arrives within the period: for checking that nothing
    // is sent too early, where there is no event to wait for.
    bool port_stays_quiet(std::chrono::milliseconds period);

    void send_signal(int signal);
    // Exit status, or -1 if a signal killed it or it did not end in time.
    int wait_exit();

    const std::string& port_bytes() const { return received; }
    std::string err() const;

private:
    // Reads whatever the port has, waiting at most `timeout`.
    void pump(std::chrono::milliseconds timeout);
    template <typename Done>
    bool pump_until(Done done);

    std::unique_ptr<ChildProcess> sim;
    int port = -1;
    bool ownPort = false;
    bool portClosed = false;
    std::string received;
};
