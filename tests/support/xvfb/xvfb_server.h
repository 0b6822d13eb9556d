// A private X server (Xvfb) for tests, benchmarks and scripts.
//
// Xvfb picks a free display number itself (-displayfd), so tests running in
// parallel never fight over one. It runs with -noreset: without it the server
// resets when its last client leaves and the pointer jumps back to the centre.
// TCP is off; clients connect through the local socket.
//
//     XvfbServer server;
//     if (!server.start()) { ... server.error() ... }
//     setenv("DISPLAY", server.display().c_str(), 1);
//
// The server dies with the thread that started it (PR_SET_PDEATHSIG), so a
// crashed test leaves no Xvfb behind: start it from the main thread.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();  // stops the server
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether an Xvfb program is on PATH.
    static bool installed();

    // Starts the server with one screen of the given size and depth (and any
    // further Xvfb options, such as "-extension", "XTEST" to leave XTest out)
    // and waits until it accepts connections. False when it does not start;
    // error() then says why, with the end of Xvfb's own output.
    bool start(const std::string& screen = "1280x1024x24", const std::vector<std::string>& moreOptions = {});

    // Starts another X server that takes Xvfb's options for the display
    // number, resets and TCP (Xorg does), with `options` after them.
    bool start_server(const std::string& program, const std::vector<std::string>& options);

    // Ends the server (SIGTERM, then SIGKILL if it lingers) and reaps it.
    void stop();

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }  // ":N"
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);
    std::string log_tail() const;

    pid_t pid_ = -1;
    std::string name_ = "Xvfb";  // the server program's, for error()
    int log_ = -1;               // its standard error, kept for error()
    std::string display_;
    std::string error_;
};
