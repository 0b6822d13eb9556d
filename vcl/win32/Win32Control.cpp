/*
 * Ties one control of a form to one child window. The form hands out the window's id and uses it
 * to find this object again when a notification arrives. In the other direction, Changed() carries
 * a change in the control to the window and then lets the derived class add its part.
 */
#include "vcl/win32/Win32Peer.h"

#include "vcl/Forms.h"
#include "vcl/win32/Win32Fonts.h"
#include "vcl/win32/Win32Form.h"

namespace vcl_win32 {

Win32Control::Win32Control(TControl& control, Win32Form& form, const char* windowClass, DWORD style, DWORD exStyle)
    : Control(control), Form(form) {
    // Siblings overlap (a frame around the controls it holds): none paints
    // over another.
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (control.TabOrder >= 0) style |= WS_TABSTOP;
    if (control.Visible) style |= WS_VISIBLE;
    // For a child window the menu argument holds its id, so the form must adopt the control before
    // the window exists.
    Window = CreateWindowExA(exStyle, windowClass, control.Caption().c_str(), style, control.Left, control.Top,
                             control.Width, control.Height, form.handle(), reinterpret_cast<HMENU>(form.adopt(this)),
                             GetModuleHandleA(nullptr), nullptr);
    if (Window == nullptr)
        throw Exception("Cannot make the window of " + control.Name + " (system error " +
                        std::to_string(GetLastError()) + ")");
    // A new window draws in the system font until it is given another.
    SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
}

Win32Control::~Win32Control() {
    // Leaving the form's table comes first: messages sent while the window is being destroyed must
    // not find an object whose derived part is already gone.
    Form.release(this);
    if (Window != nullptr) DestroyWindow(Window);
}

HFONT Win32Control::font() const { return font_for(Control.ShownFont()); }

void Win32Control::place() {
    SetWindowPos(Window, nullptr, Control.Left, Control.Top, Control.Width, Control.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Control::setText(const std::string& text) { SetWindowTextA(Window, text.c_str()); }

void Win32Control::Changed(TChange what) {
    switch (what) {
    case TChange::Bounds: place(); break;
    // SW_SHOWNA shows the window without activating it.
    case TChange::Visible: ShowWindow(Window, Control.Visible ? SW_SHOWNA : SW_HIDE); break;
    case TChange::Font: SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(font()), TRUE); break;
    case TChange::Caption: setText(Control.Caption); break;
    default: break;
    }
    // This also runs for the kinds handled above.
    changed(what);
}

}  // namespace vcl_win32
