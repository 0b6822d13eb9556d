// The requests of the desktop and the terminal to end a program, noted
// instead of ending it: on POSIX SIGTERM (a plain kill, the session's end),
// SIGINT (Ctrl+C) and SIGHUP (the terminal went away); on Windows the
// console's Ctrl+C, Ctrl+Break and close. The program turns them into a
// close of its main window, the tools into their orderly end.
//
// A handler only notes the signal (on POSIX it writes it down a pipe, which
// is all a signal handler may safely do), so a request can arrive on any
// thread, also one a library started. One at a time.
#pragma once

#include <chrono>

class TCloseRequests {
public:
    TCloseRequests();
    // From here on a request is neither noted nor followed: the program is
    // ending already.
    ~TCloseRequests();
    TCloseRequests(const TCloseRequests&) = delete;
    TCloseRequests& operator=(const TCloseRequests&) = delete;

    // The signal of a request noted so far (SIGTERM, SIGINT, SIGHUP), or 0.
    // Taking it does not clear it: a program asked to end stays asked.
    int Requested();
    // Waits at most `timeout` for a request; its signal, or 0.
    int Wait(std::chrono::milliseconds timeout);
    // On POSIX a descriptor that turns readable when a request comes, for a
    // program that waits on descriptors (poll, an event loop), which then
    // calls Requested(); -1 on Windows.
    int WaitHandle() const;

private:
    int Noted = 0;
};
