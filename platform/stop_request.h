// SIGINT and SIGTERM (Ctrl+C, a plain kill) as a request to stop that a
// command-line tool waits for. Not part of the Win32 subset.
//
// On POSIX the two signals are blocked and taken with sigtimedwait, so no
// handler runs at an arbitrary point of some thread: create the StopRequest
// before any other thread, which then inherits the blocked signals. On
// Windows a handler sets a flag that Wait looks at.
#pragma once

#include <chrono>

#if defined(_WIN32)

#include <atomic>
#include <csignal>
#include <thread>

class StopRequest {
public:
    StopRequest() {
        std::signal(SIGINT, &StopRequest::Note);
        std::signal(SIGTERM, &StopRequest::Note);
    }
    // True once a stop was requested; waits at most `timeout` for one.
    bool Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!Requested() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Requested();
    }

private:
    static bool Requested() { return Flag().load(); }
    static void Note(int) { Flag().store(true); }
    static std::atomic<bool>& Flag() {
        static std::atomic<bool> flag{false};
        return flag;
    }
};

#else

#include <cerrno>
#include <csignal>
#include <ctime>

class StopRequest {
public:
    StopRequest() {
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }
    // True once a stop was requested; waits at most `timeout` for one.
    bool Wait(std::chrono::milliseconds timeout) {
        if (requested) return true;
        const timespec wait{static_cast<time_t>(timeout.count() / 1000),
                            static_cast<long>(timeout.count() % 1000) * 1'000'000};
        int got;
        do {
            got = sigtimedwait(&signals, nullptr, &wait);
        } while (got < 0 && errno == EINTR);
        requested = got > 0;
        return requested;
    }

private:
    sigset_t signals;
    bool requested = false;
};

#endif
