// A thread for the tests: counts its cycles; each cycle takes a few
// milliseconds with inCycle set, so a pause that did not wait for the end of
// a cycle shows.
#pragma once

#include "vcl/TThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

class CyclingThread : public TThread {
public:
    ~CyclingThread() override {
        Terminate();
        WaitFor();
    }

    bool WaitForCycles(int count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, deadline, [&] { return cycles >= count; });
    }
    int Cycles() {
        std::lock_guard<std::mutex> lock(m);
        return cycles;
    }

    std::atomic<bool> inCycle{false};
    std::atomic<int> failOnCycle{-1};  // throw in this cycle, counted over all runs
    std::atomic<int> runs{0};

protected:
    void Execute() override {
        ++runs;
        while (!Terminated()) {
            if (PauseIfRequested()) continue;
            inCycle = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            int now;
            {
                std::lock_guard<std::mutex> lock(m);
                now = ++cycles;
            }
            changed.notify_all();
            inCycle = false;
            if (now == failOnCycle) throw std::runtime_error("device gone");
        }
    }

private:
    std::mutex m;
    std::condition_variable changed;
    int cycles = 0;
};
