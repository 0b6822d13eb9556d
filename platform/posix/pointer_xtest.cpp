// Pointer events through the XTest extension: exact relative motion (no
// acceleration), left = button 1 and right = button 3 as X numbers them.
// Requests wait in Xlib's buffer until send(), so that the events of one
// poll of the port reach the server in one write.
#include "platform/posix/pointer_backend.h"
#include "platform/posix/x_connection_loss.h"
#include "platform/posix/x_display_open.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

constexpr unsigned XButtonLeft = 1;
constexpr unsigned XButtonRight = 3;

// XTest carries a motion as 16-bit numbers. Beyond that the pointer is at the
// edge of any screen anyway, so the clamped motion lands in the same place
// where the truncated one would fly off the other way.
int x_motion(std::int32_t delta) {
    return std::clamp<std::int32_t>(delta, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
}

std::string quoted(const std::string& display) { return "\"" + display + "\""; }

class XTestBackend final : public PointerBackend {
public:
    XTestBackend(Display* display, PointerProblem problem) : display_(display), problem_(std::move(problem)) {
        if (display_ != nullptr) x_connection_loss::watch(display_);
    }
    ~XTestBackend() override {
        if (display_ == nullptr) return;
        x_connection_loss::forget(display_);
        // A connection whose server has gone is left to the kernel.
        if (!x_connection_loss::gone(display_)) XCloseDisplay(display_);
    }
    XTestBackend(const XTestBackend&) = delete;
    XTestBackend& operator=(const XTestBackend&) = delete;

    const char* name() const override { return "xtest"; }
    bool isAvailable() const override { return display_ != nullptr && !serverGone_.load(); }
    PointerProblem whyNot() const override {
        if (display_ != nullptr && serverGone_.load())
            return {"the X display has gone", "Start Penrelay again in the new session."};
        return problem_;
    }

    void inject(const PointerSteps& steps) override {
        if (!isAvailable()) return;
        if (steps.move) XTestFakeRelativeMotionEvent(display_, x_motion(steps.dx), x_motion(steps.dy), CurrentTime);
        for (std::size_t i = 0; i < steps.buttonCount; ++i) {
            const PointerButtonChange& change = steps.buttons[i];
            const unsigned button = change.button == PointerButton::Left ? XButtonLeft : XButtonRight;
            XTestFakeButtonEvent(display_, button, change.down ? True : False, CurrentTime);
            held_[button] = change.down;
        }
        unsent_ = true;
    }

    // Without a round trip: the reader must not wait for the server.
    void send() override {
        if (!stillThere()) return;
        x_connection_loss::without_sigpipe([this] { XFlush(display_); });
        unsent_ = false;
    }

    // The X server keeps a button that XTest pressed down after its client
    // has gone, so it is let go here. A flush is not enough at the end: a
    // server that finds the connection closed before it has read the
    // requests drops them, so the round trip waits until it has them all.
    void finish() override {
        if (!stillThere()) return;
        for (unsigned button : {XButtonLeft, XButtonRight}) {
            if (!held_[button]) continue;
            XTestFakeButtonEvent(display_, button, False, CurrentTime);
            held_[button] = false;
            unsent_ = true;
        }
        if (unsent_) x_connection_loss::without_sigpipe([this] { XSync(display_, False); });
        unsent_ = false;
    }

private:
    // Nothing is written to a server that has gone: what was queued for it
    // is dropped with the connection.
    bool stillThere() {
        if (!isAvailable()) return false;
        if (!x_connection_loss::gone(display_)) return true;
        serverGone_.store(true);
        unsent_ = false;
        return false;
    }

    Display* display_;                  // null when not available
    bool held_[XButtonRight + 1] = {};  // by X button number
    bool unsent_ = false;               // requests queued since the last flush
    std::atomic<bool> serverGone_{false};
    PointerProblem problem_;
};

std::unique_ptr<PointerBackend> unavailable(PointerProblem problem) {
    return std::make_unique<XTestBackend>(nullptr, std::move(problem));
}

}  // namespace

std::unique_ptr<PointerBackend> open_xtest_backend(const std::string& display, std::chrono::milliseconds deadline) {
    if (display.empty()) {
        return unavailable({"no X display: DISPLAY is not set",
                            "Start Penrelay from an X desktop session, or set DISPLAY to the X display to use."});
    }
    const XDisplayOpening opening = open_x_display_within(display, deadline);
    if (opening.outcome == XDisplayOpening::NoAnswer) {
        return unavailable({"no X display: DISPLAY " + quoted(display) + " does not answer",
                            "Check that the X server named by DISPLAY is running and reachable."});
    }
    if (opening.outcome == XDisplayOpening::Refused) {
        return unavailable({"no X display: cannot connect to DISPLAY " + quoted(display),
                            "Check that the X server named by DISPLAY is running and that this user may "
                            "connect to it (xauth)."});
    }

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(opening.display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(opening.display);
        return unavailable({"the X display " + quoted(display) + " has no XTest extension",
                            "Enable the XTEST extension of the X server."});
    }
    return std::make_unique<XTestBackend>(opening.display, PointerProblem{});
}
