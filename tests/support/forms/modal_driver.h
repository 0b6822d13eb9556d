// Driving forms in QtTest: acting on a modal form while its ShowModal() runs,
// sending keys where the user's keys go, and asking the desktop to close a
// window as its close box does.
#pragma once

#include <QWidget>
#include <functional>

#include "vcl/Forms.h"

// Runs act(modal) once a modal window is up and shown, from inside its
// event loop. If that window is still open a generous while after act has
// returned, it is closed (rejected) so that no test can hang, and
// modal_left_open() turns true.
void when_modal_shown(std::function<void(QWidget* modal)> act);
bool modal_left_open();

// Shows form modally, runs act on it while shown, and returns the result.
TModalResult run_modal(TForm& form, std::function<void(TForm& form)> act);

// A key press and release, delivered to the widget that has the keyboard
// focus in form (or to form itself when none has).
void press_key(QWidget* form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// What the title bar's close box does: a close request to the window.
void request_close(QWidget* form);

// The same for a form's window.
void press_key(const TForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void request_close(const TForm& form);
