/*
 * Finds, waits for and drives windows from two sides: X window ids come from xdotool searches,
 * HWNDs from walking the top-level windows and keeping those of one process. The waits share a
 * pattern: look, return on success, and only then compare the clock with the deadline, so even
 * zero patience gets one look. An X search that itself fails ends the wait at once instead of
 * being repeated. Ids feed the typing and close requests; HWNDs feed the functions that click,
 * read or inspect a window.
 */
#include "desktop_windows.h"

#include "x_host.h"

#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr const char* kCloseRequestTool = "penrelay-x-close-request";

// ---- Win32 windows ----

std::string window_text(HWND window) {
    // The zeroed buffer gives an empty string when the call fails; a text longer than 511
    // characters is cut.
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string class_name(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Travels through EnumWindows as its LPARAM. The caption is only pointed to, which holds because
// EnumWindows returns after the last callback, while the caller's string still lives.
struct WindowSearch {
    DWORD pid;
    const std::string* caption;
    HWND found = nullptr;
};

BOOL CALLBACK match_window(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid && IsWindowVisible(window) && window_text(window) == *search->caption) {
        search->found = window;
        // FALSE stops the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

// A child's rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND child, HWND parent) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A null source window means screen coordinates; the count of 2 converts the RECT as its two
    // corner points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Shared edges count as enclosed, so two equal rectangles enclose each other.
bool encloses(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

std::string describe(HWND window) { return class_name(window) + " \"" + window_text(window) + "\""; }

}  // namespace

::testing::AssertionResult x_windows_named(const std::string& caption, std::vector<std::string>& ids) {
    // xdotool takes the name as a regular expression; the anchors keep "Pen" from also finding
    // "Pen settings".
    const XToolResult found = run_x_tool({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"});
    // Cleared before the status check, so a failed search leaves no ids from an earlier call.
    ids.clear();
    // Status 1 with nothing printed: no such window.
    if (found.status != 0 && !(found.status == 1 && found.out.empty()))
        return ::testing::AssertionFailure()
               << "xdotool search ended with status " << found.status << ": " << found.err;
    std::istringstream lines(found.out);
    for (std::string id; lines >> id;) ids.push_back(id);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult x_window_shown(const std::string& caption, std::string& id,
                                          std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    std::vector<std::string> ids;
    for (;;) {
        if (auto asked = x_windows_named(caption, ids); !asked) return asked;
        if (!ids.empty()) {
            id = ids.front();
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ::testing::AssertionFailure() << "no window \"" << caption << "\" was shown";
}

::testing::AssertionResult x_windows_gone(const std::string& caption, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    std::vector<std::string> ids;
    for (;;) {
        if (auto asked = x_windows_named(caption, ids); !asked) return asked;
        if (ids.empty()) return ::testing::AssertionSuccess();
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ::testing::AssertionFailure() << ids.size() << " window(s) \"" << caption << "\" still shown";
}

::testing::AssertionResult type_keys(const std::string& id, const std::vector<std::string>& keys) {
    // Focusing is a run of its own: when it fails, no key is sent to whichever window has the
    // focus.
    if (auto focused = xdotool({"windowfocus", "--sync", id}); !focused) return focused;
    std::vector<std::string> arguments = {"key", "--clearmodifiers"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return xdotool(arguments);
}

::testing::AssertionResult click_to_activate(HWND window) {
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client))
        return ::testing::AssertionFailure() << "no window to click";
    // A client rectangle starts at 0,0, so right and bottom are its width and height: a 200 by 100
    // area gives the spot 196,96.
    POINT spot{client.right - 4, client.bottom - 4};
    ClientToScreen(window, &spot);
    // Wine's screen coordinates are the X server's.
    return xdotool({"mousemove", "--sync", std::to_string(spot.x), std::to_string(spot.y), "click", "1"});
}

std::string close_request_missing() {
    // 127 is the shell's status for a command that was not found. Any other status, even a
    // complaint about the lacking window id, shows that the tool is there.
    if (run_x_tool({kCloseRequestTool}).status == 127)
        return std::string("needs ") + kCloseRequestTool + " on the host (tools/test-wine.sh builds it)";
    return {};
}

::testing::AssertionResult request_close(const std::string& id) {
    const XToolResult sent = run_x_tool({kCloseRequestTool, id});
    if (sent.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kCloseRequestTool << " " << id << " ended with status " << sent.status
                                         << ": " << sent.err;
}

HWND shown_window_of(DWORD pid, const std::string& caption) {
    WindowSearch search{pid, &caption};
    // The return value is no use here, as it is also FALSE when the callback stops at a match;
    // found stays null when nothing matched.
    EnumWindows(&match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

::testing::AssertionResult window_active(DWORD pid, const std::string& caption, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    HWND window = nullptr;
    HWND focus = nullptr;
    for (;;) {
        window = shown_window_of(pid, caption);
        // Reset on each round, so the failure message describes the last look and not an earlier
        // one.
        focus = nullptr;
        if (window != nullptr) {
            GUITHREADINFO input{};
            input.cbSize = sizeof input;
            // The focus belongs to the thread that owns the window, in another process; GetFocus
            // would only tell of the calling thread's.
            if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &input)) focus = input.hwndFocus;
            if (GetForegroundWindow() == window && focus != nullptr && (focus == window || IsChild(window, focus)))
                return ::testing::AssertionSuccess();
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    auto failure = ::testing::AssertionFailure() << "the window \"" << caption << "\" ";
    if (window == nullptr) return failure << "is not shown";
    HWND foreground = GetForegroundWindow();
    return failure << "did not become active: the foreground window is "
                   << (foreground != nullptr ? describe(foreground) : "none") << ", the focus is on "
                   << (focus != nullptr ? describe(focus) : "nothing");
}

std::vector<HWND> message_boxes_of(DWORD pid, const std::string& caption) {
    struct Search {
        DWORD pid;
        const std::string* caption;
        std::vector<HWND> found;
    } search{pid, &caption, {}};
    // A lambda without captures converts to the plain callback pointer, so the search goes in
    // through the LPARAM. Unlike match_window it returns TRUE throughout, to gather all the boxes:
    // tests count them to catch a second one.
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The system's dialog class: what MessageBox makes.
            if (owner == s->pid && IsWindowVisible(window) && window_text(window) == *s->caption &&
                class_name(window) == "#32770")
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

::testing::AssertionResult message_box_shown(DWORD pid, const std::string& caption, HWND& box,
                                             std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const std::vector<HWND> boxes = message_boxes_of(pid, caption);
        if (!boxes.empty()) {
            box = boxes.front();
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ::testing::AssertionFailure() << "no message box \"" << caption << "\" was shown";
}

std::string message_box_text(HWND box) {
    // The result is null when the window has no such control, for instance because it has closed;
    // the caller then gets an empty string.
    HWND text = GetDlgItem(box, 0xFFFF);
    return text != nullptr ? window_text(text) : std::string();
}

::testing::AssertionResult controls_uncovered(HWND window) {
    std::vector<HWND> children;
    // Walks the direct children only; controls nested inside a child are not checked.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) children.push_back(child);
    if (children.empty()) return ::testing::AssertionFailure() << "the window shows no controls";

    auto failure = ::testing::AssertionFailure();
    bool failed = false;
    for (HWND child : children) {
        const RECT rect = rect_in_parent(child, window);
        bool isFrame = false;
        // A group box from 0,0 to 200,100 around a button from 10,20 to 90,50 counts as a frame
        // and is skipped; the button is still checked.
        for (HWND other : children)
            if (other != child && encloses(rect, rect_in_parent(other, window))) isFrame = true;
        if (isFrame) continue;
        const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // Gives the topmost visible child at the point, or the window itself where no child lies.
        // For a control from 10,20 to 90,50 the point is 50,35, and any answer but that control
        // means it is covered there.
        HWND top = ChildWindowFromPointEx(window, centre, CWP_SKIPINVISIBLE);
        if (top != child) {
            // Failures gather in one message, so a single run lists each covered control and what
            // lies over it.
            failure << "\n  " << describe(child) << " lies under " << (top ? describe(top) : "nothing");
            failed = true;
        }
    }
    return failed ? failure : ::testing::AssertionSuccess();
}
