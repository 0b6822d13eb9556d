// What every window of the Qt backend is: a peer with its QWidget.
#pragma once

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "vcl/Controls.h"
#include "vcl/WidgetSet.h"

namespace vcl_qt {

class QtPeer {
public:
    virtual ~QtPeer() = default;
    virtual QWidget* widget() const = 0;
};

// The form's window seen by the controls on it: their parent widget, and
// where its client area starts (below the menu bar, when it has one).
class QtFormWindow : public TFormPeer, public QtPeer {
public:
    virtual QPoint clientOrigin() const = 0;
};

QFont qfont_of(const TFont& font);
QColor qcolor_of(TColor color);

// A control's window: placed, shown and fonted as the control says. Each
// control kind adds what is its own in changed().
template <class Widget>
class QtControl : public TPeer, public QtPeer {
public:
    QtControl(TControl& control, QtFormWindow& parent, Widget* w) : Control(control), Parent(parent), Window(w) {
        Window->setObjectName(QString::fromStdString(control.Name));
        Window->setParent(parent.widget());
        Window->setFont(qfont_of(control.ShownFont()));
        place();
        Window->setVisible(control.Visible);
        if (control.Cursor == TCursor::crArrow) Window->setCursor(Qt::ArrowCursor);
        if (control.Cursor == TCursor::crHandPoint) Window->setCursor(Qt::PointingHandCursor);
    }
    ~QtControl() override { delete Window.data(); }

    QWidget* widget() const override { return Window.data(); }

    void Changed(TChange what) override {
        switch (what) {
        case TChange::Bounds: place(); break;
        case TChange::Visible: Window->setVisible(Control.Visible); break;
        case TChange::Font: Window->setFont(qfont_of(Control.ShownFont())); break;
        default: break;
        }
        changed(what);
    }

protected:
    virtual void changed(TChange) {}
    void place() {
        Window->setGeometry(
            QRect(Parent.clientOrigin() + QPoint(Control.Left, Control.Top), QSize(Control.Width, Control.Height)));
    }

    TControl& Control;
    QtFormWindow& Parent;
    QPointer<Widget> Window;
};

}  // namespace vcl_qt
