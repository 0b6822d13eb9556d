// The framework's thread class, over the C++ library.
//
// A TThread is created paused: its thread runs Execute only once Start lets
// it. Pausing is cooperative: Pause asks, and the body honours the request at
// the points where it calls PauseIfRequested (between two cycles of its
// work), so a paused thread is never caught in the middle of something.
//
// An error that escapes Execute ends the thread, is kept in FatalException,
// and the thread reports itself Finished; the process goes on. Start on such
// a thread runs Execute afresh on a new thread, unless its end was requested.
//
// All members but Execute, Terminated and PauseIfRequested are for the
// owner's thread. A TThread never destroys itself: its owner does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TThread {
public:
    TThread();
    // Requests the end and waits for it. A derived class whose Execute uses
    // its own members must do the same in its destructor, before they go.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Lets a paused thread run (also the first time), keeps a running one
    // running, and starts an ended one again unless its end was requested.
    void Start();
    // Asks the thread to pause and waits until it has, at its next pause
    // point. Returns at once if it is paused already or has ended.
    void Pause();
    // True while paused or asked to pause, also before the first Start.
    bool Paused() const;

    // Asks Execute to leave its loop; wakes a paused thread so that it can.
    void Terminate();
    // Waits for the thread to end (call Terminate first, or a paused thread
    // waits for ever). The timed form waits at most `timeout` and says whether
    // the thread has ended (false for one never started).
    void WaitFor();
    bool WaitFor(std::chrono::milliseconds timeout);
    bool Finished() const;
    // The error that ended Execute, if one did.
    std::exception_ptr FatalException() const;

    // A Win32 THREAD_PRIORITY_* level, taken by the thread when it starts:
    // set it before Start. If the system refuses, the thread runs at normal.
    void SetPriority(int level);
    int GetPriority() const;

    // Work for the main thread (the forms' thread), from any thread: method
    // runs there later, from its message loop, in the order queued; Queue
    // returns at once and never waits for the main thread. owner tags the
    // work so that RemoveQueuedEvents can take it back, e.g. before the
    // object it uses goes.
    static void Queue(const void* owner, std::function<void()> method);
    static void RemoveQueuedEvents(const void* owner);
    // Main thread: runs what was queued so far. The message loop calls it
    // when woken.
    static void CheckSynchronize();
    // Set by the window system: wakes its message loop from any thread.
    static void SetWakeMainThread(void (*wake)());

protected:
    virtual void Execute() = 0;

    bool Terminated() const;
    // If a pause has been asked for, pauses until Start or Terminate and
    // returns true; the body then checks Terminated before going on.
    bool PauseIfRequested();

private:
    void Run();

    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    bool PauseRequested = true;
    bool IsPaused = false;
    bool Running = false;
    bool Ended = false;
    bool EndRequested = false;
    std::exception_ptr Fatal;
    int PriorityLevel = 0;
};
