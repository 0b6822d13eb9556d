#include "vcl/win32/Win32WidgetSet.h"

#include <commctrl.h>

#include "vcl/TThread.h"
#include "vcl/win32/ComApartment.h"
#include "vcl/win32/Win32Fonts.h"
#include "vcl/win32/Win32Glyphs.h"
#include "vcl/win32/Win32MessageLoop.h"
#include "vcl/win32/Win32Timer.h"

TWidgetSet& WidgetSet() { return vcl_win32::win32_widget_set(); }

namespace vcl_win32 {

namespace {

constexpr const char* kWakeupClass = "PenrelayWakeup";
constexpr UINT kSynchronize = WM_APP + 1;

HWND the_wakeup_window = nullptr;

// The window that TThread::Queue wakes: a message-only window, so that the
// work runs from every message loop of the thread, modal ones and message
// boxes' included.
LRESULT CALLBACK wakeup_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kSynchronize) {
        TThread::CheckSynchronize();
        return 0;
    }
    if (message == WM_TIMER) {
        timer_ticked(w);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

void post_wakeup() {
    if (the_wakeup_window != nullptr) PostMessageA(the_wakeup_window, kSynchronize, 0, 0);
}

HWND make_wakeup_window() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &wakeup_procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWakeupClass;
    RegisterClassExA(&wc);
    return CreateWindowExA(0, kWakeupClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

}  // namespace

Win32WidgetSet& win32_widget_set() {
    // Never destroyed: what it holds goes in Finalize, and none of it may be
    // destroyed among the static objects of a process that ends otherwise.
    static Win32WidgetSet* const widgets = new Win32WidgetSet;
    return *widgets;
}

Win32Form& form_window(TFormPeer& peer) { return dynamic_cast<Win32Form&>(peer); }

Win32WidgetSet::Win32WidgetSet() = default;
Win32WidgetSet::~Win32WidgetSet() = default;

void Win32WidgetSet::Initialize(const std::string&) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The Imaging Component decodes the pictures on this thread.
    if (!Com) Com = std::make_unique<ComApartment>();
    if (Wakeup == nullptr) Wakeup = the_wakeup_window = make_wakeup_window();
    TThread::SetWakeMainThread(&post_wakeup);
    TerminateAsked = false;
}

void Win32WidgetSet::Finalize() {
    TThread::SetWakeMainThread(nullptr);
    if (Wakeup != nullptr) DestroyWindow(Wakeup);
    Wakeup = the_wakeup_window = nullptr;
    delete_glyphs();
    delete_fonts();
    Com.reset();
}

// The windows take MAINICON from the executable's resources.
void Win32WidgetSet::SetApplicationIcon(const TPictureData&) {}

void Win32WidgetSet::WatchCloseRequests(void (*onRequest)()) { CloseRequested = onRequest; }

void Win32WidgetSet::WatchSessionEnd(void (*onEnd)()) { SessionEnded = onEnd; }

void Win32WidgetSet::EndProcess() { ExitProcess(0); }

void Win32WidgetSet::RunMessageLoop() {
    run_messages_until([this] { return TerminateAsked; });
    TerminateAsked = false;
}

void Win32WidgetSet::Terminate() {
    TerminateAsked = true;
    if (Wakeup != nullptr) PostMessageA(Wakeup, WM_NULL, 0, 0);
}

void Win32WidgetSet::WakeMainThread() { post_wakeup(); }

std::unique_ptr<TFormPeer> Win32WidgetSet::CreateForm(TForm& form) { return std::make_unique<Win32Form>(form); }

void session_ending() {
    // Windows ends the process once WM_ENDSESSION has been answered, so the
    // program ends here and now, its settings written, whatever loop runs.
    Win32WidgetSet& widgets = win32_widget_set();
    if (void (*const end)() = widgets.SessionEnded) {
        widgets.SessionEnded = nullptr;
        end();
    }
}

}  // namespace vcl_win32
