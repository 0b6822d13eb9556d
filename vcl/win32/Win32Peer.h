// What every window of the Win32 backend is: a peer with its window handle.
// The form's window receives the notifications of the controls on it
// (WM_COMMAND, WM_HSCROLL, WM_CTLCOLORSTATIC, WM_DRAWITEM) and hands each to
// the control it came from.
#pragma once

#include <windows.h>

#include "vcl/Controls.h"
#include "vcl/WidgetSet.h"

namespace vcl_win32 {

class Win32Form;

class Win32Peer {
public:
    virtual ~Win32Peer() = default;
    virtual HWND handle() const = 0;
};

// A control's window: a child of its form's, placed, shown and fonted as the
// control says. Each kind adds what is its own.
class Win32Control : public TPeer, public Win32Peer {
public:
    // Makes the child window of windowClass with style (WS_CHILD and
    // WS_TABSTOP for tab stops are added here).
    Win32Control(TControl& control, Win32Form& form, const char* windowClass, DWORD style, DWORD exStyle = 0);
    ~Win32Control() override;

    HWND handle() const override { return Window; }
    TControl& control() const { return Control; }
    void Changed(TChange what) override;

    // Notifications from the form's window procedure; true when handled.
    virtual bool command(WORD) { return false; }
    virtual bool scroll(int /*code*/) { return false; }
    // WM_CTLCOLORSTATIC: the brush for the background, or null for the
    // default.
    virtual HBRUSH colours(HDC) { return nullptr; }
    virtual bool draw(const DRAWITEMSTRUCT&) { return false; }

protected:
    virtual void changed(TChange) {}
    void place();
    void setText(const std::string& text);
    HFONT font() const;

    TControl& Control;
    Win32Form& Form;
    HWND Window = nullptr;
};

}  // namespace vcl_win32
