// The X input events the window's thread takes, looked at before Qt handles
// them: pointer input it has fallen far behind on is dropped
// (platform/x_pointer_backlog.h).
#pragma once

#include <QAbstractNativeEventFilter>
#include <memory>

namespace vcl_qt {

// Installed on the running application; none on a platform other than X
// (the offscreen one of the tests).
std::unique_ptr<QAbstractNativeEventFilter> install_pointer_backlog_filter();

}  // namespace vcl_qt
