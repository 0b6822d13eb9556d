// TTimer as a QTimer.
#include <QTimer>

#include "vcl/EventDispatch.h"
#include "vcl/ExtCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

// Runs the component's Timer() at each timeout of a QTimer. Construction only connects the two;
// the clock starts or stops when Changed(TChange::Timer) arrives.
class QtTimer : public TPeer {
public:
    explicit QtTimer(TTimer& timer) : Timer(timer) {
        QObject::connect(&Clock, &QTimer::timeout, [this] { run_event_handler([this] { Timer.Timer(); }); });
    }

    void Changed(TChange what) override {
        if (what != TChange::Timer) return;
        // An interval of 0 stops the clock, since a QTimer would otherwise fire on every pass of
        // the event loop.
        if (Timer.Enabled && Timer.Interval > 0)
            Clock.start(static_cast<int>(Timer.Interval));
        else
            Clock.stop();
    }

private:
    TTimer& Timer;
    QTimer Clock;
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateTimer(TTimer& timer) { return std::make_unique<QtTimer>(timer); }

}  // namespace vcl_qt
