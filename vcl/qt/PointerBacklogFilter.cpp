#include "vcl/qt/PointerBacklogFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "platform/x_pointer_backlog.h"

namespace vcl_qt {

namespace {

// How long the loop's other work may wait behind the X events.
constexpr std::chrono::milliseconds LoopPatience{100};

class PointerBacklogFilter : public QAbstractNativeEventFilter {
public:
    explicit PointerBacklogFilter(void* connection) : Backlog(connection) {}
    ~PointerBacklogFilter() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto now = TXPointerBacklog::Clock::now();
        // Qt takes the X events for as long as more come: a call queued on
        // the loop runs only once it has come round to the rest of its work.
        if (!TurnAsked) {
            TurnAsked = true;
            AskedAt = now;
            QTimer::singleShot(0, &Context, [this] { TurnAsked = false; });
        }
        return Backlog.Drop(message, now, now - AskedAt > LoopPatience);
    }

private:
    TXPointerBacklog Backlog;
    QObject Context;
    bool TurnAsked = false;
    TXPointerBacklog::Clock::time_point AskedAt;
};

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> install_pointer_backlog_filter() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr) return nullptr;
    auto filter = std::make_unique<PointerBacklogFilter>(x11->connection());
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return filter;
}

}  // namespace vcl_qt
