// penrelay-probe-window (tests/support/probe_window) started beside a test:
// its window on the desktop, and the lines it reports about what reaches it.
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProbeWindowProcess {
public:
    // Starts the probe with its client area at `client` (screen pixels) and
    // waits until it reports its window. Throws std::runtime_error when it
    // does not start or report.
    ProbeWindowProcess(const std::string& caption, RECT client);
    // Closes the probe's standard input, which ends it, and waits for it;
    // one that does not end is killed.
    ~ProbeWindowProcess();
    ProbeWindowProcess(const ProbeWindowProcess&) = delete;
    ProbeWindowProcess& operator=(const ProbeWindowProcess&) = delete;

    HWND window() const { return window_; }
    // The client area as the probe reported it, in screen pixels.
    RECT client() const { return client_; }
    POINT client_centre() const { return {(client_.left + client_.right) / 2, (client_.top + client_.bottom) / 2}; }

    // Waits until the probe reports `line`, after the lines an earlier call
    // has matched; the lines in between are skipped. A failure lists what it
    // reported. `patience` only decides when the absence fails the test.
    ::testing::AssertionResult reports(const std::string& line,
                                       std::chrono::milliseconds patience = std::chrono::seconds(20));
    // Everything it has reported so far.
    std::vector<std::string> lines() const;

private:
    void read_output();
    // Waits for the first line after those matched so far that is `wanted`.
    bool wait_for_line(const std::function<bool(const std::string&)>& wanted, std::chrono::milliseconds patience,
                       std::string& found);

    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;   // our end of its standard input
    HANDLE output_ = nullptr;  // our end of its standard output
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    std::size_t matched_ = 0;
    HWND window_ = nullptr;
    RECT client_{};
};
