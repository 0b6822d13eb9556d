// penrelay-probe-window: a window for tests of Windows programs on a real
// desktop (under Wine, an X server's). It shows itself with the caption and
// client area it is given and reports on standard output, one line each and
// at once, what reaches it:
//
//   ready HWND LEFT TOP RIGHT BOTTOM    shown; the client area in screen pixels
//   button left|right|middle down|up X Y   in client coordinates
//   key down|up VK                      virtual-key code, decimal
//   char CODE                           the character a key made
//   focus in|out
//
// It ends when its standard input ends (the test that started it closed the
// pipe, or ended) or its window is closed.
//
//   penrelay-probe-window CAPTION [LEFT TOP WIDTH HEIGHT]
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void report_button(const char* button, const char* change, LPARAM lParam) {
    const POINTS at = MAKEPOINTS(lParam);
    report(std::string("button ") + button + " " + change + " " + std::to_string(at.x) + " " + std::to_string(at.y));
}

std::string code(WPARAM wParam) { return std::to_string(static_cast<unsigned long long>(wParam)); }

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: report_button("left", "down", lParam); return 0;
    case WM_LBUTTONUP: report_button("left", "up", lParam); return 0;
    case WM_RBUTTONDOWN: report_button("right", "down", lParam); return 0;
    case WM_RBUTTONUP: report_button("right", "up", lParam); return 0;
    case WM_MBUTTONDOWN: report_button("middle", "down", lParam); return 0;
    case WM_MBUTTONUP: report_button("middle", "up", lParam); return 0;
    case WM_KEYDOWN: report("key down " + code(wParam)); return 0;
    case WM_KEYUP: report("key up " + code(wParam)); return 0;
    case WM_CHAR: report("char " + code(wParam)); return 0;
    case WM_SETFOCUS: report("focus in"); return 0;
    case WM_KILLFOCUS: report("focus out"); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Standard input ending is the test's way of saying goodbye.
DWORD WINAPI watch_input(void* window) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    PostMessageA(static_cast<HWND>(window), WM_CLOSE, 0, 0);
    return 0;
}

int number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: penrelay-probe-window CAPTION [LEFT TOP WIDTH HEIGHT]\n");
        return 2;
    }
    RECT client{100, 100, 100 + 240, 100 + 160};
    if (argc == 6)
        client = {number(argv[2]), number(argv[3]), number(argv[2]) + number(argv[4]),
                  number(argv[3]) + number(argv[5])};

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA type{};
    type.lpfnWndProc = probe_procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = "PenrelayProbeWindow";
    if (!RegisterClassA(&type)) return 1;

    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame = client;
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window =
        CreateWindowExA(0, type.lpszClassName, argv[1], style, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    RECT shown{};
    GetClientRect(window, &shown);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&shown), 2);
    report("ready " + std::to_string(reinterpret_cast<UINT_PTR>(window)) + " " + std::to_string(shown.left) + " " +
           std::to_string(shown.top) + " " + std::to_string(shown.right) + " " + std::to_string(shown.bottom));

    const HANDLE watcher = CreateThread(nullptr, 0, watch_input, window, 0, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (watcher != nullptr) CloseHandle(watcher);
    return 0;
}
