#include "vcl/win32/Win32Form.h"

#include <algorithm>
#include <set>
#include <vector>

#include "vcl/Application.h"
#include "vcl/EventDispatch.h"
#include "vcl/win32/Win32Fonts.h"
#include "vcl/win32/Win32MessageLoop.h"

namespace vcl_win32 {

namespace {

constexpr const char* kFormClass = "PenrelayForm";
// Dialogs carry no icon in their caption, as the system's own do; a class
// icon would be drawn there (Wine draws it).
constexpr const char* kDialogClass = "PenrelayDialog";

std::set<HWND>& form_windows() {
    static std::set<HWND> windows;
    return windows;
}

DWORD style_of(const TForm& form) {
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
    // A form without border icons has no system menu, so no close box.
    if (form.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
    if (form.BorderStyle == TBorderStyle::bsSingle) {
        style |= WS_OVERLAPPED;
        if (form.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
        if (form.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
    } else {
        style |= WS_POPUP | DS_MODALFRAME;
    }
    return style;
}

DWORD ex_style_of(const TForm& form) {
    return form.BorderStyle == TBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT : WS_EX_CONTROLPARENT;
}

const char* class_of(const TForm& form) {
    return form.BorderStyle == TBorderStyle::bsDialog ? kDialogClass : kFormClass;
}

std::vector<TControl*> controls_of(const TForm& form) {
    std::vector<TControl*> controls;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i))) controls.push_back(control);
    return controls;
}

}  // namespace

void Win32Form::RegisterWindowClass() {
    static const bool registered = [] {
        const auto register_class = [](const char* name, HICON icon) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &Win32Form::Procedure;
            // Room for DefDlgProc's own data: the window is a dialog to it.
            wc.cbWndExtra = DLGWINDOWEXTRA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hIcon = icon;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = name;
            return RegisterClassExA(&wc) != 0;
        };
        return register_class(kFormClass, LoadIconA(GetModuleHandleA(nullptr), "MAINICON")) &&
               register_class(kDialogClass, nullptr);
    }();
    if (!registered) throw Exception("Cannot register the window class of the forms");
}

Win32Form::Win32Form(TForm& form) : Form(form) {
    RegisterWindowClass();
    RECT frame{0, 0, form.ClientWidth, form.ClientHeight};
    AdjustWindowRectEx(&frame, style_of(form), FALSE, ex_style_of(form));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = form.DesignedLeft, y = form.DesignedTop;
    if (form.Position == TPosition::poScreenCenter) {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + (work.right - work.left - width) / 2;
        y = work.top + (work.bottom - work.top - height) / 2;
    }
    Window = CreateWindowExA(ex_style_of(form), class_of(form), form.Caption().c_str(), style_of(form), x, y, width,
                             height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (Window == nullptr)
        throw Exception("Cannot make the window of " + form.Name + " (system error " + std::to_string(GetLastError()) +
                        ")");
    form_windows().insert(Window);
    SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(font_for(form.Font)), FALSE);
}

Win32Form::~Win32Form() {
    form_windows().erase(Window);
    HMENU menu = GetMenu(Window);
    DestroyWindow(Window);
    if (menu != nullptr) DestroyMenu(menu);
}

int Win32Form::adopt(Win32Control* control) {
    const int id = NextId++;
    Controls[id] = control;
    return id;
}

void Win32Form::release(Win32Control* control) {
    std::erase_if(Controls, [control](const auto& entry) { return entry.second == control; });
}

int Win32Form::adoptCommand(TMenuItem* item) {
    const int id = NextCommand++;
    Commands[id] = item;
    return id;
}

void Win32Form::menuBarSet() { fitWindowToClientArea(); }

void Win32Form::fitWindowToClientArea() {
    RECT frame{0, 0, Form.ClientWidth, Form.ClientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(Window, GWL_STYLE)), GetMenu(Window) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrA(Window, GWL_EXSTYLE)));
    SetWindowPos(Window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto two lines takes more than AdjustWindowRect
    // reckons with: measure, and grow by what is missing.
    RECT client{};
    GetClientRect(Window, &client);
    const int missing = Form.ClientHeight - (client.bottom - client.top);
    if (missing > 0) {
        RECT outer{};
        GetWindowRect(Window, &outer);
        SetWindowPos(Window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Form::applyTabOrder() {
    // Tab visits the tab stops in the order of the children's z-order:
    // put them in their tab order, the others after.
    std::vector<TControl*> stops, others;
    for (TControl* control : Form.TabStops())
        if (control->Peer() != nullptr) stops.push_back(control);
    for (TControl* control : controls_of(Form))
        if (control->Peer() != nullptr && control->TabOrder < 0) others.push_back(control);
    // The others (labels, pictures, frames) each above those made before
    // it: siblings clip each other, so a frame made first stays behind the
    // labels and pictures it holds instead of hiding them.
    std::reverse(others.begin(), others.end());
    HWND after = HWND_TOP;
    for (const std::vector<TControl*>* group : {&stops, &others})
        for (TControl* control : *group) {
            HWND child = dynamic_cast<Win32Peer&>(*control->Peer()).handle();
            SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = child;
        }
    // The default button, for Enter.
    if (TButton* button = Form.DefaultButton(); button != nullptr && button->Peer() != nullptr)
        SendMessageA(Window, DM_SETDEFID, GetDlgCtrlID(dynamic_cast<Win32Peer&>(*button->Peer()).handle()), 0);
}

void Win32Form::Changed(TChange what) {
    switch (what) {
    case TChange::Caption: SetWindowTextA(Window, Form.Caption().c_str()); break;
    case TChange::TabOrder: applyTabOrder(); break;
    default: break;
    }
}

void Win32Form::Show() {
    ShowWindow(Window, SW_SHOW);
    SetForegroundWindow(Window);
    // The first tab stop takes the focus, as a dialog's does.
    if (GetFocus() == nullptr || !IsChild(Window, GetFocus()))
        if (HWND first = GetNextDlgTabItem(Window, nullptr, FALSE))
            SendMessageA(Window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

void Win32Form::Hide() { ShowWindow(Window, SW_HIDE); }

bool Win32Form::IsShowing() const { return IsWindowVisible(Window) != FALSE; }

void Win32Form::RunModal() {
    // The program's other windows take no input while the form is up.
    std::vector<HWND> disabled;
    for (HWND other : form_windows())
        if (other != Window && IsWindowVisible(other) && IsWindowEnabled(other)) {
            EnableWindow(other, FALSE);
            disabled.push_back(other);
        }
    ModalEnded = false;
    Show();
    run_messages_until([this] { return ModalEnded; });
    for (HWND other : disabled) EnableWindow(other, TRUE);
    // Before hiding, so that the window below becomes the active one.
    if (!disabled.empty()) SetActiveWindow(disabled.back());
}

void Win32Form::EndModal() {
    ModalEnded = true;
    PostMessageA(Window, WM_NULL, 0, 0);
}

Win32Control* Win32Form::controlOf(HWND child) const {
    const auto it = Controls.find(GetDlgCtrlID(child));
    return it != Controls.end() && it->second->handle() == child ? it->second : nullptr;
}

LRESULT CALLBACK Win32Form::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(l);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<Win32Form*>(create->lpCreateParams)->Window = window;
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) {
        bool handled = false;
        const LRESULT result = self->dispatch(message, w, l, handled);
        if (handled) return result;
    }
    return DefDlgProcA(window, message, w, l);
}

LRESULT Win32Form::dispatch(UINT message, WPARAM w, LPARAM l, bool& handled) {
    handled = true;
    switch (message) {
    case WM_CLOSE:
        // The close box, Alt+F4 and the desktop's close request all mean the
        // form's Close.
        run_event_handler([this] { Form.Close(); });
        return 0;
    case WM_COMMAND: {
        const WORD id = LOWORD(w), code = HIWORD(w);
        // What the dialog keyboard asks for without a button of that name:
        // Esc belongs to the cancel button (a form without one ignores it);
        // Enter without a default button does nothing.
        if (l == 0 && (id == IDCANCEL || id == IDOK)) {
            if (id == IDCANCEL) run_event_handler([this] { Form.CancelKeyPressed(); });
            return 0;
        }
        if (l == 0 && code == 0) {  // a menu item
            if (auto it = Commands.find(id); it != Commands.end()) {
                TMenuItem* item = it->second;
                run_event_handler([item] { item->Click(); });
            }
            return 0;
        }
        if (Win32Control* control = controlOf(reinterpret_cast<HWND>(l)); control && control->command(code)) return 0;
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (Win32Control* control = controlOf(reinterpret_cast<HWND>(l)); control && control->scroll(LOWORD(w)))
            return 0;
        break;
    case WM_CTLCOLORSTATIC:
        if (Win32Control* control = controlOf(reinterpret_cast<HWND>(l)))
            if (HBRUSH brush = control->colours(reinterpret_cast<HDC>(w))) return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (Win32Control* control = controlOf(item->hwndItem); control && control->draw(*item)) return TRUE;
        break;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        if (w) session_ending();
        return 0;
    default: break;
    }
    handled = false;
    return 0;
}

bool is_form_window(HWND window) { return form_windows().count(window) != 0; }

}  // namespace vcl_win32
