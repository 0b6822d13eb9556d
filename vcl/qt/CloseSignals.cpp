#include "vcl/qt/CloseSignals.h"

#include <QSocketNotifier>

namespace vcl_qt {

CloseSignals::CloseSignals(std::function<void()> onSignal) : OnSignal(std::move(onSignal)) {
    if (Requests.WaitHandle() < 0) return;  // the signals keep their default: ending the program
    Notifier = new QSocketNotifier(Requests.WaitHandle(), QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &CloseSignals::Take);
}

CloseSignals::~CloseSignals() { delete Notifier; }

void CloseSignals::Take() {
    // A request stays noted: once there is one, the descriptor is drained
    // and the notifier has done its work.
    if (Requests.Requested() != 0 && OnSignal) OnSignal();
}

}  // namespace vcl_qt
