// TScrollBar as a QScrollBar whose keys move it as the desktop's own scroll
// bars do: Left, Up and Page Up towards Min, Right, Down and Page Down
// towards Max, each by its step; Home and End to the ends. (Qt's QScrollBar
// turns the arrow and page keys round.)
#include <QKeyEvent>
#include <QScrollBar>

#include "vcl/EventDispatch.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

class ScrollBarWidget : public QScrollBar {
public:
    explicit ScrollBarWidget(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Right:
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        default: QScrollBar::keyPressEvent(event); return;
        }
        event->accept();
    }
};

class QtScrollBar : public QtControl<QScrollBar> {
public:
    QtScrollBar(TScrollBar& bar, QtFormWindow& parent)
        : QtControl(bar, parent,
                    new ScrollBarWidget(bar.Kind == TScrollBarKind::sbHorizontal ? Qt::Horizontal : Qt::Vertical)),
          Bar(bar) {
        // No context menu (Scroll here, Left edge, ...): while it is open it
        // holds the pointer, so every event the program injects anywhere on
        // the screen comes back to the window's thread, and a device that
        // sends faster than a line (a pty) buries it under them.
        Window->setContextMenuPolicy(Qt::NoContextMenu);
        Window->setSingleStep(bar.SmallChange);
        Window->setPageStep(bar.LargeChange);
        show();
        QObject::connect(Window, &QScrollBar::valueChanged, [this](int position) {
            if (!Showing) run_event_handler([this, position] { Bar.ScrollFromWindow(position); });
        });
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Range || what == TChange::Position) show();
    }

private:
    void show() {
        Showing = true;
        Window->setRange(Bar.Min, Bar.Max);
        Window->setValue(Bar.Position);
        Showing = false;
    }

    TScrollBar& Bar;
    bool Showing = false;
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateScrollBar(TScrollBar& bar, TFormPeer& parent) {
    return std::make_unique<QtScrollBar>(bar, form_window(parent));
}

}  // namespace vcl_qt
