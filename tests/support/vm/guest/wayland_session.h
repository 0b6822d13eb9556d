// Inside the guest: a Wayland desktop with no X server at all. sway on a
// headless output, its input from libinput through the guest's udev, run as
// the guest's ordinary user, who may open /dev/uinput (as the package
// penrelay-uinput-access lets the user at the screen; its ACL needs a login
// manager, which the guest has not, so the device is given to the user).
// And a Wayland client that covers the output and reports the pointer as it
// sees it (penrelay-wayland-probe).
#pragma once

#include "child_process.h"
#include "guest_user.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How sway names the virtual pointer in its configuration and its swaymsg
// input commands: vendor, product and name.
inline constexpr char VirtualPointerInput[] = "0:0:Penrelay_virtual_pointer";

class WaylandSession {
public:
    // Starts udev and sway and waits for the compositor's socket. Throws
    // std::runtime_error, with sway's log, when it does not come up.
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    const GuestUser& user() const { return *user_; }
    // The environment entries of a client of the session.
    std::vector<std::string> client_environment() const;
    // swaymsg with the arguments, as the user; its output.
    std::string swaymsg(const std::vector<std::string>& arguments) const;
    // sway itself, for ending the session.
    ChildProcess& compositor() { return *sway_; }
    std::string log() const;

private:
    const GuestUser* user_;
    std::string runtime_;
    std::string config_;
    std::string log_;
    std::unique_ptr<ChildProcess> sway_;
};

// penrelay-wayland-probe in the session, covering the output.
class WaylandProbe {
public:
    explicit WaylandProbe(const WaylandSession& session);

    // Waits until it is shown with the pointer over it (the compositor says
    // where, as the pointer enters it); false after `patience`. Events sent
    // before then may go to the window that was under the pointer.
    // sway tells a surface of the pointer over it when it maps it, unless
    // the map's transaction ran out of time before the surface's first
    // buffer came (a loaded machine): then only the pointer's next motion
    // does, which `move_pointer` makes while the surface is shown and has
    // not been entered.
    bool shown(std::chrono::milliseconds patience, const std::function<void()>& move_pointer);
    // The next `count` lines it reports ("motion 15.00 21.00", "button left
    // pressed 0.00 12.00" ...), or fewer when `patience` passes first.
    std::vector<std::string> next_lines(std::size_t count, std::chrono::milliseconds patience);
    // Reads lines until one begins with `start`; false after `patience`.
    bool skip_to(const std::string& start, std::chrono::milliseconds patience);
    std::string all() const { return process_.out() + process_.err(); }
    // The line given last.
    std::string last() const { return last_; }

private:
    ChildProcess process_;
    std::size_t taken_ = 0;  // lines of its output already given
    std::string last_;
};
