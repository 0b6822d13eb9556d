/*
 * Acts on a modal window from inside the event loop that keeps the test's own code waiting.
 * when_modal_shown() starts a poll that goes on through timers, which the modal loop runs; once
 * the window is exposed, act runs and a second poll watches for the window to close. If either
 * poll expires, leftOpen is set and a QDialog still up is rejected.
 */
#include "modal_driver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "vcl/qt/QtAccess.h"

namespace {

// Belongs to the latest when_modal_shown(), which clears it; read it after the modal call has
// returned.
bool leftOpen = false;

constexpr int kDeadlineMs = 30000;

// Checks again and again, from the event loop, until cond() holds or the
// deadline passes; then runs then(held).
void poll(std::function<bool()> cond, std::function<void(bool)> then, QDeadlineTimer deadline) {
    if (cond() || deadline.hasExpired()) {
        then(cond());
        return;
    }
    // Copies are captured because this call is over when the timer fires. The copied deadline
    // keeps its point in time, so repeating does not extend it.
    QTimer::singleShot(5, qApp, [=] { poll(cond, then, deadline); });
}

}  // namespace

void when_modal_shown(std::function<void(QWidget* modal)> act) {
    leftOpen = false;
    auto shown = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed();
    };
    poll(
        shown,
        [act](bool up) {
            if (!up) {
                leftOpen = true;
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
                return;
            }
            // Turns null if act destroys the window, which the second poll takes as closed.
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            act(modal);
            poll([modal] { return modal.isNull() || !modal->isVisible(); },
                 [modal](bool closed) {
                     if (closed) return;
                     leftOpen = true;
                     if (auto* dialog = qobject_cast<QDialog*>(modal.data())) dialog->reject();
                 },
                 QDeadlineTimer(kDeadlineMs));
        },
        QDeadlineTimer(kDeadlineMs));
}

bool modal_left_open() { return leftOpen; }

TModalResult run_modal(TForm& form, std::function<void(TForm& form)> act) {
    // Set up beforehand, since ShowModal() blocks until the form closes.
    when_modal_shown([&form, act](QWidget*) { act(form); });
    return form.ShowModal();
}

void press_key(QWidget* form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, key, modifiers);
}

void request_close(QWidget* form) { form->windowHandle()->close(); }

void press_key(const TForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    press_key(vcl_qt::qt_widget(form), key, modifiers);
}

void request_close(const TForm& form) { request_close(vcl_qt::qt_widget(form)); }
