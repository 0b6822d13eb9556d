// The window facts under Win32, read from the windows themselves; and the
// handle of a form's window.
#include <windows.h>

#include "vcl/Forms.h"
#include "vcl/WindowFacts.h"
#include "vcl/WindowHandle.h"
#include "vcl/win32/Win32Form.h"

namespace {

// Casts across from TPeer to Win32Peer, two unrelated bases of the window classes. The peer must
// not be null, and one without a window, such as a timer's, throws std::bad_cast.
HWND hwnd_of(const TPeer* peer) { return dynamic_cast<const vcl_win32::Win32Peer&>(*peer).handle(); }

// Holds 511 characters and the closing null; a longer text is cut there.
std::string text_of(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

TWindowFacts window_facts(const TControl& control) {
    HWND window = hwnd_of(control.Peer());
    TWindowFacts facts;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    facts.WindowClass = name;
    RECT rect{};
    // Gives screen coordinates. Both corners are then mapped to the parent's client area: with its
    // origin at (100, 200) on the screen, a corner at (110, 230) becomes (10, 30).
    GetWindowRect(window, &rect);
    // (A combo box's window is its closed field; the dropped list is not
    // part of it.)
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    facts.Left = rect.left;
    facts.Top = rect.top;
    facts.Width = rect.right - rect.left;
    facts.Height = rect.bottom - rect.top;
    // The system reports its classes in this spelling, even for a window created as "STATIC".
    if (facts.WindowClass == "Static" || facts.WindowClass == "Button") facts.Caption = text_of(window);
    // Reads the control's own style bit, because IsWindowVisible would also be false while the
    // form is hidden.
    facts.Visible = (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
    return facts;
}

TFormFacts form_facts(const TForm& form) {
    HWND window = hwnd_of(form.Peer());
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    TFormFacts facts;
    facts.Caption = text_of(window);
    RECT frame{};
    GetWindowRect(window, &frame);
    // The position is that of the outer frame on the screen, while the size below is the client
    // area's, without frame and menu bar.
    facts.Left = frame.left;
    facts.Top = frame.top;
    RECT client{};
    GetClientRect(window, &client);
    facts.ClientWidth = client.right - client.left;
    facts.ClientHeight = client.bottom - client.top;
    facts.Resizable = (style & WS_THICKFRAME) != 0;
    facts.HasCloseBox = (style & WS_SYSMENU) != 0;
    // Windows shows the minimize and maximize boxes only together with the system menu, so both
    // styles must be set.
    facts.HasMinimizeBox = (style & WS_SYSMENU) != 0 && (style & WS_MINIMIZEBOX) != 0;
    facts.HasMaximizeBox = (style & WS_SYSMENU) != 0 && (style & WS_MAXIMIZEBOX) != 0;
    return facts;
}

std::vector<std::string> tab_order(const TForm& form) {
    HWND window = hwnd_of(form.Peer());
    std::vector<std::string> names;
    // Tab goes through the tab stops in the children's z-order.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP) == 0) continue;
        // Finds the component whose window this child is. Components that are no controls, or have
        // no peer yet, are passed over before hwnd_of would follow the pointer. The names thus
        // come in window order, not in component order.
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(form.Components(i));
                control && control->Peer() && hwnd_of(control->Peer()) == child)
                names.push_back(control->Name);
    }
    return names;
}

// The form must already have its peer, as hwnd_of follows the pointer.
HWND window_handle(const TForm& form) { return hwnd_of(form.Peer()); }
