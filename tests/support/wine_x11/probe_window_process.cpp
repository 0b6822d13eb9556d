/*
 * Runs a child process with its input and output on pipes and turns what it prints into lines that
 * a test can wait for. A reader thread appends the lines under mutex_ and signals changed_;
 * wait_for_line searches them from matched_, which moves past each match, so matches follow the
 * order of output. The constructor uses the same search to get the window's handle and rectangle
 * from the "ready " line. The destructor depends on its order: input closed, process ended, reader
 * joined, output closed.
 */
#include "probe_window_process.h"

#include "child_process_win32.h"

#include <sstream>
#include <stdexcept>

using namespace child_process;

ProbeWindowProcess::ProbeWindowProcess(const std::string& caption, RECT client) {
    keep_desktop_from_children();
    Handle inRead, inWrite, outRead, outWrite;
    make_pipe(inRead, inWrite, true);
    make_pipe(outRead, outWrite, false);
    // The rectangle is passed as left, top, width and height: {100, 50, 500, 350} becomes 100 50
    // 400 300.
    const PROCESS_INFORMATION info =
        start_child({PENRELAY_PROBE_WINDOW, caption, std::to_string(client.left), std::to_string(client.top),
                     std::to_string(client.right - client.left), std::to_string(client.bottom - client.top)},
                    {inRead.get(), outWrite.get(), GetStdHandle(STD_ERROR_HANDLE)});
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    input_ = inWrite.release();
    output_ = outRead.release();
    reader_ = std::thread(&ProbeWindowProcess::read_output, this);

    std::string ready;
    const auto is_ready = [](const std::string& l) { return l.rfind("ready ", 0) == 0; };
    if (!wait_for_line(is_ready, std::chrono::seconds(60), ready))
        throw std::runtime_error("the probe window did not report its window");
    // Six characters skip "ready ". The reply gives edges, not a size: "ready 65870 100 50 500
    // 350" is window 65870 with right 500 and bottom 350.
    std::istringstream fields(ready.substr(6));
    unsigned long long handle = 0;
    fields >> handle >> client_.left >> client_.top >> client_.right >> client_.bottom;
    window_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle));
}

ProbeWindowProcess::~ProbeWindowProcess() {
    CloseHandle(input_);
    if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    // TerminateProcess only starts the end of a process, so this waits until it is really gone.
    WaitForSingleObject(process_, INFINITE);
    reader_.join();  // its end of the pipe is gone with it
    CloseHandle(output_);
    CloseHandle(process_);
}

void ProbeWindowProcess::read_output() {
    // Holds a line that is split over two reads, such as "rea" and then "dy 1", until its newline
    // comes.
    std::string partial;
    char buffer[1024];
    DWORD got = 0;
    while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                if (!partial.empty() && partial.back() == '\r') partial.pop_back();
                lines_.push_back(partial);
                partial.clear();
            } else {
                partial += buffer[i];
            }
        }
        changed_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that a waiter cannot miss it between its check of ended_ and its
    // wait.
    ended_ = true;
    changed_.notify_all();
}

bool ProbeWindowProcess::wait_for_line(const std::function<bool(const std::string&)>& wanted,
                                       std::chrono::milliseconds patience, std::string& found) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Fixed once, so that unwanted lines waking the wait do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        for (std::size_t i = matched_; i < lines_.size(); ++i) {
            if (wanted(lines_[i])) {
                found = lines_[i];
                matched_ = i + 1;
                return true;
            }
        }
        // Tested after the search, so lines printed just before the end are still found. A failed
        // search leaves matched_ alone, and a later call can still match the lines it passed over.
        if (ended_) return false;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
    }
}

::testing::AssertionResult ProbeWindowProcess::reports(const std::string& line, std::chrono::milliseconds patience) {
    std::string found;
    if (wait_for_line([&](const std::string& l) { return l == line; }, patience, found))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the probe did not report \"" << line << "\"; it reported:";
    // lines() takes mutex_ itself, which works here because wait_for_line has released it.
    for (const auto& l : lines()) failure << "\n  " << l;
    return failure;
}

std::vector<std::string> ProbeWindowProcess::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}
