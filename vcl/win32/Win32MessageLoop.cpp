/*
 * Pumps the thread's messages while the caller's condition is unmet. The condition is tested only
 * between messages, so whoever changes it must also post one to wake a waiting loop.
 */
#include "vcl/win32/Win32MessageLoop.h"

#include <windows.h>

#include "vcl/win32/Win32Form.h"

namespace vcl_win32 {

void run_messages_until(const std::function<bool()>& done) {
    MSG message;
    while (!done()) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // GetMessageA returns -1 on failure, and message then holds nothing to dispatch.
        if (got < 0) return;
        // A form's keyboard is a dialog's.
        HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root != nullptr && is_form_window(root) && IsDialogMessageA(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace vcl_win32
