/*
 * Goes from a component through its peer to its widget; the peer must exist, and one that is no
 * QtPeer throws std::bad_cast.
 */
#include "vcl/qt/QtAccess.h"

#include "vcl/WindowHandle.h"
#include "vcl/qt/QtPeer.h"

namespace vcl_qt {

QWidget* qt_widget(const TForm& form) { return dynamic_cast<QtPeer&>(*form.Peer()).widget(); }

QWidget* qt_widget(const TControl& control) { return dynamic_cast<QtPeer&>(*control.Peer()).widget(); }

}  // namespace vcl_qt

HWND window_handle(const TForm& form) { return reinterpret_cast<HWND>(vcl_qt::qt_widget(form)->winId()); }
