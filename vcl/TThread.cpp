/*
 * Runs Execute on a thread of its own and lets other threads start, pause and end it. The flags
 * are shared under Lock, and Changed signals their changes. Pausing and ending are requests:
 * Execute has to call PauseIfRequested and check Terminated for them to take effect.
 */
#include "vcl/TThread.h"

#include "platform/platform.h"

TThread::TThread() = default;

TThread::~TThread() {
    Terminate();
    WaitFor();
}

void TThread::Start() {
    std::unique_lock<std::mutex> lock(Lock);
    // Terminate is final: no later Start launches or resumes the thread.
    if (EndRequested) return;
    PauseRequested = false;
    if (Running) {
        Changed.notify_all();
        return;
    }
    // Not started yet, or ended: the old thread has left Run for good (it
    // takes no lock after marking itself ended), so joining here is safe.
    if (Thread.joinable()) Thread.join();
    Ended = false;
    Fatal = nullptr;
    IsPaused = false;
    Running = true;
    Thread = std::thread(&TThread::Run, this);
}

void TThread::Pause() {
    std::unique_lock<std::mutex> lock(Lock);
    PauseRequested = true;
    // Returns once the worker waits in PauseIfRequested or has ended, and at once if none is
    // running. Called from the worker itself, it would wait for itself.
    Changed.wait(lock, [this] { return IsPaused || !Running; });
}

bool TThread::Paused() const {
    std::lock_guard<std::mutex> lock(Lock);
    return PauseRequested && !Ended;
}

void TThread::Terminate() {
    std::lock_guard<std::mutex> lock(Lock);
    EndRequested = true;
    Changed.notify_all();
}

void TThread::WaitFor() {
    // Joined without holding Lock, because Run needs Lock to mark itself ended.
    if (Thread.joinable()) Thread.join();
}

bool TThread::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(Lock);
    // A thread that was never started is not Ended, so this gives false after the timeout.
    return Changed.wait_for(lock, timeout, [this] { return Ended; });
}

bool TThread::Finished() const {
    std::lock_guard<std::mutex> lock(Lock);
    return Ended;
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard<std::mutex> lock(Lock);
    return Fatal;
}

void TThread::SetPriority(int level) {
    std::lock_guard<std::mutex> lock(Lock);
    PriorityLevel = level;
}

int TThread::GetPriority() const {
    std::lock_guard<std::mutex> lock(Lock);
    return PriorityLevel;
}

bool TThread::Terminated() const {
    std::lock_guard<std::mutex> lock(Lock);
    return EndRequested;
}

bool TThread::PauseIfRequested() {
    std::unique_lock<std::mutex> lock(Lock);
    if (!PauseRequested || EndRequested) return false;
    IsPaused = true;
    Changed.notify_all();
    // Terminate also wakes a paused worker, so a true result can mean that it should now end.
    Changed.wait(lock, [this] { return !PauseRequested || EndRequested; });
    IsPaused = false;
    return true;
}

void TThread::Run() {
    // A priority the system does not grant leaves the thread at its own.
    SetThreadPriority(GetCurrentThread(), GetPriority());
    std::exception_ptr fatal;
    try {
        Execute();
    } catch (...) {
        // An exception leaving the thread's function would end the process, so it is kept for
        // FatalException.
        fatal = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(Lock);
    Fatal = fatal;
    Running = false;
    Ended = true;
    IsPaused = false;
    Changed.notify_all();
}
