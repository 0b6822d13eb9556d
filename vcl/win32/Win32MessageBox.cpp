// The message boxes: MessageBoxA, owned by the active form so that it is
// modal to it. A close request of the desktop closes the boxes that are up.
#include <windows.h>

#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

BOOL CALLBACK close_if_message_box(HWND window, LPARAM) {
    char name[16] = {};
    // A message box is a dialog of the system's class whose owner is ours.
    if (GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == "#32770" && IsWindowVisible(window) &&
        !is_form_window(window))
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

}  // namespace

void Win32WidgetSet::ShowMessageBox(TMessageBoxKind kind, const std::string& caption, const std::string& text) {
    HWND owner = GetActiveWindow();
    if (owner != nullptr && !is_form_window(owner)) owner = nullptr;
    const UINT style =
        MB_OK | (kind == TMessageBoxKind::Error ? MB_ICONERROR : 0) | (owner == nullptr ? MB_TASKMODAL : 0);
    MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

void Win32WidgetSet::CloseMessageBoxes() { EnumThreadWindows(GetCurrentThreadId(), &close_if_message_box, 0); }

}  // namespace vcl_win32
