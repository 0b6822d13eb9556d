// The requests of the desktop and the terminal to end the program (the
// platform layer's close requests: SIGTERM, SIGINT, SIGHUP), turned into a
// call on the main thread's event loop, where the application closes its
// main window as its close box would.
#pragma once

#include <QObject>
#include <functional>

#include "platform/close_requests.h"

class QSocketNotifier;

namespace vcl_qt {

class CloseSignals : public QObject {
    Q_OBJECT

public:
    // Only one at a time. onSignal runs on the thread that made the object,
    // from its event loop, once for each batch of requests that came.
    explicit CloseSignals(std::function<void()> onSignal);
    ~CloseSignals() override;

private:
    void Take();

    std::function<void()> OnSignal;
    TCloseRequests Requests;
    QSocketNotifier* Notifier = nullptr;
};

}  // namespace vcl_qt
