/*
 * Runs each timer component on a Windows timer whose identifier is the address of its peer.
 * Changed starts or stops it, and timer_ticked turns the identifier of a tick back into the peer
 * and runs the component's handler. The set of live peers ties the two together: a peer is in it
 * from construction to destruction.
 */
#include "vcl/win32/Win32Timer.h"

#include <set>

#include "vcl/EventDispatch.h"
#include "vcl/ExtCtrls.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

class Win32Timer;
std::set<Win32Timer*>& live_timers() {
    static std::set<Win32Timer*> timers;
    return timers;
}

class Win32Timer : public TPeer {
public:
    explicit Win32Timer(TTimer& timer) : Timer(timer) { live_timers().insert(this); }
    ~Win32Timer() override {
        stop();
        live_timers().erase(this);
    }

    void Changed(TChange what) override {
        if (what != TChange::Timer) return;
        // Stopping first lets a new interval replace the old one, and leaves the timer off when it
        // is disabled or its interval is 0.
        stop();
        if (Timer.Enabled && Timer.Interval > 0) {
            SetTimer(win32_widget_set().wakeup_window(), id(), Timer.Interval, nullptr);
            Running = true;
        }
    }

    void tick() {
        run_event_handler([this] { Timer.Timer(); });
    }

private:
    UINT_PTR id() const { return reinterpret_cast<UINT_PTR>(this); }
    void stop() {
        if (Running) KillTimer(win32_widget_set().wakeup_window(), id());
        Running = false;
    }

    TTimer& Timer;
    bool Running = false;
};

}  // namespace

void timer_ticked(UINT_PTR id) {
    auto* timer = reinterpret_cast<Win32Timer*>(id);
    // Looks the address up by value and follows the pointer only when it is found.
    if (live_timers().count(timer) != 0) timer->tick();
}

std::unique_ptr<TPeer> Win32WidgetSet::CreateTimer(TTimer& timer) { return std::make_unique<Win32Timer>(timer); }

}  // namespace vcl_win32
