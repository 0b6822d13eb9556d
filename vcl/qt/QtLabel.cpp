// TLabel as a QLabel that fits its text and reports clicks.
#include <QLabel>
#include <QMouseEvent>

#include "vcl/EventDispatch.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

// A click is a press and a release of the left button over the label.
class LabelWidget : public QLabel {
public:
    explicit LabelWidget(TLabel& label) : Label(label) { setTextFormat(Qt::PlainText); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) Pressed = true;
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The press must have begun here too, so a button pressed elsewhere and let go over the
        // label is no click. Qt keeps sending the mouse to the pressed widget when it is dragged
        // off, hence the check of the position.
        const bool click = Pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton) Pressed = false;
        QLabel::mouseReleaseEvent(event);
        // Comes last, when Pressed is already cleared, so a handler that runs a message loop of
        // its own leaves no stale press behind.
        if (click) run_event_handler([this] { Label.Click(); });
    }

private:
    TLabel& Label;
    bool Pressed = false;
};

class QtLabel : public QtControl<QLabel> {
public:
    QtLabel(TLabel& label, QtFormWindow& parent) : QtControl(label, parent, new LabelWidget(label)), Label(label) {
        QPalette palette = Window->palette();
        palette.setColor(QPalette::WindowText, qcolor_of(label.ShownFont().Color));
        Window->setPalette(palette);
        showCaption();
    }

protected:
    void changed(TChange what) override {
        // The base class sets the new font before it calls changed(), so the size hint is measured
        // with that font.
        if (what == TChange::Caption || what == TChange::Font) showCaption();
    }

private:
    void showCaption() {
        Window->setText(QString::fromStdString(Label.Caption));
        if (!Label.AutoSize) return;
        const QSize fitted = Window->sizeHint();
        // place() reads the size from the component, not from fitted, so the component has to be
        // told first.
        Label.AdjustSizeFromWindow(fitted.width(), fitted.height());
        place();
    }

    TLabel& Label;
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateLabel(TLabel& label, TFormPeer& parent) {
    return std::make_unique<QtLabel>(label, form_window(parent));
}

}  // namespace vcl_qt
