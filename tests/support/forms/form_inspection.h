// Reading a form's Qt widgets back for the tests of the forms.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "vcl/Forms.h"

// The widget of the form's component called name; null when there is none.
QWidget* widget_of(const TForm& form, const char* name);
