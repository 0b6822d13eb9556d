// A program's windows as the X server shows them to another client: found
// by their title, which is all a test can see of them from outside. Xlib
// stays out of this header (its macros clash with GoogleTest).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;
class ChildProcess;

struct XWindowInfo {
    unsigned long id = 0;
    std::string title;
    std::string type;  // the first _NET_WM_WINDOW_TYPE, such as "_NET_WM_WINDOW_TYPE_DIALOG"
    int x = 0;         // root coordinates of the window's inside
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a window asks of the window manager (WM_NORMAL_HINTS, _NET_WM_ICON,
// _MOTIF_WM_HINTS): the things a desktop shows of it beyond its pixels.
struct WindowManagerHints {
    bool hasMinSize = false, hasMaxSize = false;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    int iconWidth = 0, iconHeight = 0;  // the first icon; 0 when there is none
    bool hasDecorations = false;        // _MOTIF_WM_HINTS names the decorations
    unsigned long decorations = 0;      // MWM_DECOR_* bits
};
inline constexpr unsigned long MotifDecorationMaximize = 1ul << 6;

// A connection of the test's own to the server.
class XConnection {
public:
    explicit XConnection(const std::string& display);  // throws std::runtime_error
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const { return display_; }

    // Mapped windows anywhere in the tree whose title (_NET_WM_NAME, else
    // WM_NAME) is exactly `title`.
    std::vector<XWindowInfo> mapped_windows_titled(const std::string& title) const;

    // Waits until a window titled `title` is mapped (of the type `type`, such
    // as "_NET_WM_WINDOW_TYPE_NORMAL", unless it is empty) and gives it;
    // nullopt once `patience` has passed, or as soon as `program` has ended
    // without one.
    std::optional<XWindowInfo> wait_for_window(const std::string& title, const std::string& type,
                                               const ChildProcess& program, std::chrono::milliseconds patience) const;

    // What the server says of one window now; nullopt when it is gone or
    // not mapped.
    std::optional<XWindowInfo> mapped_window(unsigned long window) const;

    WindowManagerHints hints_of(unsigned long window) const;

    // The size of the default screen, as width and height.
    std::pair<int, int> screen_size() const;

    // Asks the window to close as a window manager does when its close box
    // is clicked (WM_DELETE_WINDOW).
    void ask_to_close(unsigned long window) const;

    // The window's pixels as 0xRRGGBB values, row by row; empty when the
    // window is gone.
    std::vector<std::uint32_t> pixels_of(unsigned long window, int& width, int& height) const;

private:
    Display* display_;
};

// Counts the windows that any client maps from the moment it is made: for
// checking that a program showed no window at all, even for a moment.
class MapWatch {
public:
    explicit MapWatch(const std::string& display);  // throws std::runtime_error
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Maps the server has made so far (a round trip first, so every request
    // that reached the server before this call is counted).
    int maps_so_far();

    // Waits for a window of the type titled `title` to be mapped and gives
    // it (an empty title or type matches any); 0 when none comes within
    // `patience`. The moment this returns is
    // the moment the server told us, which is what start-up times measure.
    unsigned long next_mapped(const std::string& title, const std::string& type, std::chrono::milliseconds patience);

private:
    Display* display_;
    int maps_ = 0;
};
