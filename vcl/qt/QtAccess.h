// The Qt widgets behind the components, for code that must reach Qt itself
// (the backend's tests, tools that drive the windows).
#pragma once

#include <QWidget>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace vcl_qt {

QWidget* qt_widget(const TForm& form);
QWidget* qt_widget(const TControl& control);

}  // namespace vcl_qt
