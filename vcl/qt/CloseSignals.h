// The signals by which the desktop and the terminal ask a program to end
// (SIGTERM, SIGINT, SIGHUP), turned into a call on the main thread's event
// loop, where the application closes its main window as its close box would.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vcl_qt {

class CloseSignals : public QObject {
    Q_OBJECT

public:
    // Only one at a time. onSignal runs on the thread that made the object,
    // from its event loop, once for each batch of signals that came.
    explicit CloseSignals(std::function<void()> onSignal);
    // The signals get back the handling they had before.
    ~CloseSignals() override;

private:
    void Take();

    std::function<void()> OnSignal;
    QSocketNotifier* Notifier = nullptr;
};

}  // namespace vcl_qt
