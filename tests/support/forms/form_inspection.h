// Reading a form back for layout tests: the tab order and the captions.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The object names of the focusable components, in the order Tab visits them.
QStringList tab_chain(QWidget* form);

// The text a label or button shows; empty for other components.
QString caption_of(const QWidget* component);

// Compares a component with its stored layout: a direct child of form called
// name, of class className, at geometry (a label only at its top-left corner,
// being sized to its text), showing caption. Says what differs; empty when
// everything agrees.
QString component_mismatch(QWidget* form, const QString& name, const QString& className, const QRect& geometry,
                           const QString& caption);
