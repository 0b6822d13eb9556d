#include "vcl/qt/QtForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <vector>

#include "vcl/Application.h"
#include "vcl/EventDispatch.h"

namespace vcl_qt {

namespace {

Qt::WindowFlags window_flags(const TForm& form) {
    Qt::WindowFlags flags = form.BorderStyle == TBorderStyle::bsDialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (form.BorderIcons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // A dialog frame has no minimise or maximise box.
        if (form.BorderStyle == TBorderStyle::bsSingle && (form.BorderIcons & biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (form.BorderStyle == TBorderStyle::bsSingle && (form.BorderIcons & biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

QWidget* widget_of(const TControl* control) {
    auto* peer = dynamic_cast<QtPeer*>(control->Peer());
    return peer != nullptr ? peer->widget() : nullptr;
}

QMargins frame_of(const QWidget* window) {
    const QRect inside = window->geometry(), outside = window->frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
            outside.bottom() - inside.bottom()};
}

// The frame the window system puts around a window, as far as Qt knows it:
// the window's own (some platforms tell it as soon as the window exists,
// under X a window manager only once it is shown), else that of another
// window of the program on the screen; none without a window manager. (Qt's
// own centring of a dialog guesses a title bar where there is none.)
QMargins known_frame(QWidget* window) {
    if (window->isVisible()) return frame_of(window);
    window->winId();
    if (const QWindow* handle = window->windowHandle(); handle != nullptr && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !frame_of(other).isNull()) return frame_of(other);
    return {};
}

// Centred on the screen's work area, frame and all, as the Win32 backend
// does.
void centre_on_screen(QWidget* window) {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = known_frame(window);
    const QSize outside = window->size().grownBy(frame);
    // A window's place is that of its frame.
    window->move(area.left() + (area.width() - outside.width()) / 2,
                 area.top() + (area.height() - outside.height()) / 2);
}

}  // namespace

class FormWidget : public QDialog {
public:
    explicit FormWidget(TForm& form) : QDialog(nullptr, window_flags(form)), Form(form) {
        setObjectName(QString::fromStdString(form.Name));
        setWindowTitle(QString::fromStdString(form.Caption));
        setFont(qfont_of(form.Font));
        setSizeGripEnabled(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Esc belongs to the cancel button; a form without one (the main
        // window, the About box) ignores it instead of closing as a QDialog
        // would.
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            run_event_handler([this] { Form.CancelKeyPressed(); });
            return;
        }
        QDialog::keyPressEvent(event);
    }

    // The close box, the desktop's close request, and QDialog's own reject
    // (which other paths of Qt use) all mean the form's Close.
    void closeEvent(QCloseEvent* event) override {
        run_event_handler([this] { Form.Close(); });
        if (isVisible())
            event->ignore();
        else
            event->accept();
    }
    void reject() override {
        run_event_handler([this] { Form.Close(); });
    }

    void showEvent(QShowEvent* event) override {
        if (focusWidget() == nullptr)
            for (TControl* stop : Form.TabStops())
                if (QWidget* w = widget_of(stop); w && w->isVisibleTo(this) && w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
        QDialog::showEvent(event);
    }

private:
    TForm& Form;
};

QtForm::QtForm(TForm& form) : Form(form), Window(new FormWidget(form)) {
    if (form.Menu != nullptr) {
        Bar = new QMenuBar(Window);
        Bar->setObjectName(QString::fromStdString(form.Menu->Name));
    }
    Window->setFixedSize(form.ClientWidth, form.ClientHeight);
    if (form.Position == TPosition::poDesigned) Window->move(form.DesignedLeft, form.DesignedTop);
    // poScreenCenter: placed when it is shown (placeForShowing), at its final size.
}

QtForm::~QtForm() { delete Window.data(); }

void QtForm::menuBarFilled() {
    // Only now does the bar know its height: the client area moves below
    // it, and so does every control on it.
    ClientOrigin = QPoint(0, Bar->sizeHint().height());
    Bar->setGeometry(0, 0, Form.ClientWidth, ClientOrigin.y());
    Window->setFixedSize(Form.ClientWidth, Form.ClientHeight + ClientOrigin.y());
    for (int i = 0; i < Form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Form.Components(i)); control && control->Peer())
            control->Peer()->Changed(TChange::Bounds);
}

QWidget* QtForm::widget() const { return Window.data(); }

void QtForm::Changed(TChange what) {
    switch (what) {
    case TChange::Caption: Window->setWindowTitle(QString::fromStdString(Form.Caption)); break;
    case TChange::TabOrder: {
        const std::vector<TControl*> stops = Form.TabStops();
        for (std::size_t i = 0; i < stops.size(); ++i) {
            QWidget* w = widget_of(stops[i]);
            if (w == nullptr) continue;
            w->setFocusPolicy(Qt::StrongFocus);
            if (i > 0)
                if (QWidget* before = widget_of(stops[i - 1])) QWidget::setTabOrder(before, w);
        }
        // Controls that are no tab stops take no focus from Tab.
        for (int i = 0; i < Form.ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(Form.Components(i)); control && control->TabOrder < 0)
                if (QWidget* w = widget_of(control); w && (w->focusPolicy() & Qt::TabFocus))
                    w->setFocusPolicy(Qt::ClickFocus);
        break;
    }
    default: break;
    }
}

void QtForm::placeForShowing() {
    if (Form.Position == TPosition::poScreenCenter && !Window->isVisible()) centre_on_screen(Window);
}

void QtForm::Show() {
    placeForShowing();
    Window->show();
    Window->raise();
}

void QtForm::Hide() { Window->hide(); }

bool QtForm::IsShowing() const { return Window->isVisible(); }

void QtForm::RunModal() {
    placeForShowing();
    Window->setResult(0);
    Window->exec();
}

void QtForm::EndModal() { Window->done(Form.ModalResult); }

}  // namespace vcl_qt
