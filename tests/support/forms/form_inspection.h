// Reading a form's Qt widgets back for layout tests: the tab order and the
// captions.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "vcl/Forms.h"

// The object names of the focusable components, in the order Tab visits them.
QStringList tab_chain(const TForm& form);

// The text a label or button shows; empty for other components.
QString caption_of(const QWidget* component);

// Compares a component with its stored layout: a component of form called
// name, of the framework's class className, whose widget sits at geometry
// (in client coordinates; a label only at its top-left corner, being sized
// to its text), showing caption. Says what differs; empty when everything
// agrees.
QString component_mismatch(const TForm& form, const QString& name, const QString& className, const QRect& geometry,
                           const QString& caption);

// The widget of the form's component called name; null when there is none.
QWidget* widget_of(const TForm& form, const char* name);
