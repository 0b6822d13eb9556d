// TThread::Queue and CheckSynchronize: work handed to the main thread.
#include <atomic>
#include <deque>
#include <utility>

#include "vcl/TThread.h"

namespace {

struct QueuedMethod {
    const void* owner;
    std::function<void()> method;
};

// A queuing thread holds the lock only for a push, the main thread only to
// take one entry, so neither waits on the other's work.
std::mutex queue_lock;
std::deque<QueuedMethod> queued;
std::atomic<void (*)()> wake_main_thread{nullptr};

}  // namespace

void TThread::Queue(const void* owner, std::function<void()> method) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(queue_lock);
        first = queued.empty();
        queued.push_back({owner, std::move(method)});
    }
    // One wake-up while the queue is not empty: CheckSynchronize runs until
    // it is empty again.
    if (first)
        if (void (*wake)() = wake_main_thread.load()) wake();
}

void TThread::RemoveQueuedEvents(const void* owner) {
    std::lock_guard<std::mutex> lock(queue_lock);
    std::erase_if(queued, [owner](const QueuedMethod& q) { return q.owner == owner; });
}

void TThread::CheckSynchronize() {
    for (;;) {
        QueuedMethod next;
        bool more;
        {
            std::lock_guard<std::mutex> lock(queue_lock);
            if (queued.empty()) return;
            next = std::move(queued.front());
            queued.pop_front();
            more = !queued.empty();
        }
        // The method may run a loop of its own (a message box) and return
        // only when the user closes it. What waits behind it must not wait as
        // long, nor what is queued meanwhile, which finds the queue not empty
        // and wakes no one: that loop is woken for them now.
        if (more)
            if (void (*wake)() = wake_main_thread.load()) wake();
        next.method();
    }
}

void TThread::SetWakeMainThread(void (*wake)()) { wake_main_thread.store(wake); }
