/*
 * Asks an X server about other clients' windows, by walking its window tree or by listening for
 * map events. XConnection answers questions on demand: it walks the tree, or takes a window id,
 * and builds its answer from attributes and properties read one request at a time. MapWatch
 * selects events on the root when it is made and later drains them from its own queue, keeping a
 * running count that both its methods add to. Since the windows belong to programs that may end at
 * any moment, the reading methods hold an XErrorsIgnored and treat a failed request as an absent
 * window or value.
 */
#include "x_windows.h"

#include "child_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Throwing here, inside a constructor's initializer, means the destructor does not run, so
// XCloseDisplay is not reached with a null connection.
Display* open_display(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) throw std::runtime_error("cannot connect to the X server " + display);
    return connection;
}

// Windows can vanish between the listing and the questions about them; the
// errors that causes are no failure of the test. While one of these lives,
// this client's X errors are ignored; at its end the requests made meanwhile
// are answered, so that none of their errors reaches the default handler.
class XErrorsIgnored {
public:
    // Xlib has one error handler for the whole process, so the previous one is kept and put back
    // at the end.
    explicit XErrorsIgnored(Display* display) : display_(display), previous_(XSetErrorHandler(ignore)) {}
    ~XErrorsIgnored() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorsIgnored(const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// Xlib allocates property data itself, and it has to go back through XFree rather than delete.
struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// One window property as the server holds it; `data` is empty when the
// window has no such property of the type asked for.
struct XProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;  // items of `format` bits (32-bit items arrive as longs)
    std::unique_ptr<unsigned char, XFreeDeleter> data;

    // Only meaningful when `data` is set and `format` is 32. Where a long has 64 bits each item
    // takes 8 bytes here, so the data must be stepped through as longs and not as 32-bit integers.
    const unsigned long* longs() const { return reinterpret_cast<const unsigned long*>(data.get()); }
};

// `longest` is counted in 32-bit units whatever the format: 1024 allows 4096 bytes of text, and a
// longer value is cut there. The data may be set while `count` is 0, because Xlib adds a
// terminating byte of its own, so callers that index into it check the count as well.
XProperty read_property(Display* display, Window window, Atom property, Atom type, long longest) {
    XProperty read;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, longest, False, type, &read.type, &read.format, &read.count,
                           &after, &data) == Success)
        read.data.reset(data);
    // For a property of another type the server reports that type and no items; the buffer is
    // owned by now, so dropping it also frees it.
    if (read.type != type) read.data.reset();
    return read;
}

std::string utf8_title(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const XProperty name = read_property(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 1024);
    if (!name.data || name.format != 8) return {};
    return std::string(reinterpret_cast<const char*>(name.data.get()), name.count);
}

// An empty _NET_WM_NAME counts as none, so the older WM_NAME is tried after it. A window with
// neither gives an empty string.
std::string title_of(Display* display, Window window) {
    std::string title = utf8_title(display, window);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

std::string window_type(Display* display, Window window) {
    const XProperty type =
        read_property(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 16);
    // A window may list several types in order of preference; the first is the one reported.
    if (!type.data || type.format != 32 || type.count == 0) return {};
    std::string name;
    if (char* text = XGetAtomName(display, type.longs()[0]); text != nullptr) {
        name = text;
        XFree(text);
    }
    return name;
}

std::optional<XWindowInfo> describe_window(Display* display, Window window) {
    XWindowAttributes attributes{};
    // IsViewable demands that the ancestors are mapped too, so a mapped window inside an unmapped
    // parent is left out.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    XWindowInfo info;
    info.id = window;
    info.title = title_of(display, window);
    info.type = window_type(display, window);
    info.width = attributes.width;
    info.height = attributes.height;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own (0,0) gives root coordinates: a borderless window at
    // (4,24) in a borderless frame at (100,50) yields (104,74).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &info.x, &info.y, &child);
    return info;
}

// An empty `wanted` accepts anything. collect() compares titles directly instead, so there an
// empty title finds only untitled windows.
bool matches(const std::string& wanted, const std::string& actual) { return wanted.empty() || wanted == actual; }

// Goes depth first, each window before its children. A window that is not viewable is not
// reported, but its children are still visited; one that has vanished makes XQueryTree fail, which
// ends that branch alone.
void collect(Display* display, Window window, const std::string& wanted, std::vector<XWindowInfo>& found) {
    if (auto info = describe_window(display, window); info && info->title == wanted) found.push_back(*info);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
    for (unsigned i = 0; i < count; ++i) collect(display, children[i], wanted, found);
    if (children != nullptr) XFree(children);
}

}  // namespace

XConnection::XConnection(const std::string& display) : display_(open_display(display)) {}

XConnection::~XConnection() { XCloseDisplay(display_); }

std::vector<XWindowInfo> XConnection::mapped_windows_titled(const std::string& title) const {
    const XErrorsIgnored vanishing(display_);
    std::vector<XWindowInfo> found;
    collect(display_, DefaultRootWindow(display_), title, found);
    return found;
}

std::optional<XWindowInfo> XConnection::wait_for_window(const std::string& title, const std::string& type,
                                                        const ChildProcess& program,
                                                        std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        for (const XWindowInfo& w : mapped_windows_titled(title))
            if (matches(type, w.type)) return w;
        // Checked after the listing, so at least one look is taken, and a window found in that
        // look is returned even if the program has ended meanwhile.
        if (!program.running() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<XWindowInfo> XConnection::mapped_window(unsigned long window) const {
    const XErrorsIgnored vanishing(display_);
    return describe_window(display_, window);
}

std::pair<int, int> XConnection::screen_size() const {
    const int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

WindowManagerHints XConnection::hints_of(unsigned long window) const {
    WindowManagerHints hints;
    const XErrorsIgnored vanishing(display_);
    XSizeHints size{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &size, &supplied) != 0) {
        // The flags tell which fields the window supplied; the sizes copied below mean something
        // only together with the matching has... field.
        hints.hasMinSize = (size.flags & PMinSize) != 0;
        hints.hasMaxSize = (size.flags & PMaxSize) != 0;
        hints.minWidth = size.min_width;
        hints.minHeight = size.min_height;
        hints.maxWidth = size.max_width;
        hints.maxHeight = size.max_height;
    }
    // The icon property: width, height, then the pixels; only the size is read.
    const XProperty icon =
        read_property(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL, 2);
    // Both items are needed for a size; without them the icon stays at 0 by 0.
    if (icon.data && icon.format == 32 && icon.count == 2) {
        hints.iconWidth = static_cast<int>(icon.longs()[0]);
        hints.iconHeight = static_cast<int>(icon.longs()[1]);
    }
    const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    const XProperty decorations = read_property(display_, window, motif, motif, 5);
    // Item 0 holds flags and item 2 the decoration bits, so three items are enough. The flag bit
    // tells whether item 2 was given: without it, `hasDecorations` is false whatever `decorations`
    // holds.
    if (decorations.data && decorations.format == 32 && decorations.count >= 3) {
        constexpr unsigned long DecorationsGiven = 1ul << 1;
        hints.hasDecorations = (decorations.longs()[0] & DecorationsGiven) != 0;
        hints.decorations = decorations.longs()[2];
    }
    return hints;
}

// The message goes to the client that created the window, since the event mask is empty. The final
// XSync waits until the server has processed the request, not until the program has acted on it:
// the window may still be there on return.
void XConnection::ask_to_close(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

std::vector<std::uint32_t> XConnection::pixels_of(unsigned long window, int& width, int& height) const {
    const XErrorsIgnored vanishing(display_);
    XWindowAttributes attributes{};
    std::vector<std::uint32_t> pixels;
    // Set first, so that a window that cannot be read leaves zero sizes to go with the empty
    // vector.
    width = height = 0;
    if (XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            width = attributes.width;
            height = attributes.height;
            pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            // Pixel (x, y) ends up at index y * width + x, so in a window 100 wide (5, 2) is at
            // 205. The mask drops what lies above the low 24 bits, such as an alpha byte.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            XDestroyImage(image);
        }
    }
    return pixels;
}

MapWatch::MapWatch(const std::string& display) : display_(open_display(display)) {
    // This mask on the root reports maps of its direct children. The XSync puts the selection in
    // force before the constructor returns, so a program started afterwards cannot map such a
    // window unnoticed.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

MapWatch::~MapWatch() { XCloseDisplay(display_); }

unsigned long MapWatch::next_mapped(const std::string& title, const std::string& type,
                                    std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const XErrorsIgnored vanishing(display_);
    unsigned long found = 0;
    while (found == 0) {
        // The queue is emptied before each poll: the round trips for a title or type can pull
        // further events off the socket into Xlib's queue, where poll would not see them.
        while (found == 0 && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify) continue;
            // Counted whether or not it matches, because the event is now gone from the queue that
            // maps_so_far() reads.
            ++maps_;
            const Window window = event.xmap.window;
            if (matches(title, title_of(display_, window)) && matches(type, window_type(display_, window)))
                found = window;
        }
        if (found != 0) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a whole millisecond left rounds to 0 and ends the wait. The result of poll is
        // not needed: after an event, a timeout or a signal the loop looks at the queue and the
        // clock again.
        if (left.count() <= 0) break;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return found;
}

int MapWatch::maps_so_far() {
    XSync(display_, False);
    // Only MapNotify events are taken out; others stay queued. The new ones add to those
    // next_mapped() has already counted.
    XEvent event;
    while (XCheckTypedEvent(display_, MapNotify, &event)) ++maps_;
    return maps_;
}
