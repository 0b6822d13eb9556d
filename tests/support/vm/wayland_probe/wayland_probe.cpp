// penrelay-wayland-probe: a Wayland client that covers the whole output
// (fullscreen) and prints the pointer as it sees it, one line per event,
// in surface coordinates, for the vm test group's Wayland cases:
//
//   ready WIDTH HEIGHT      the surface is shown at that size
//   enter X Y
//   motion X Y
//   button left|right|middle|N pressed|released X Y
//   leave
//
// It runs until the compositor goes or it is stopped.
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// One Probe lives in main and is passed as the data pointer to the listeners that need state, so
// it must outlive the dispatch loop.
struct Probe {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    // The size of the attached buffer. Starting at zero, it differs from any size
    // surface_configure can pick, so the first configure makes a buffer.
    int buffer_width = 0, buffer_height = 0;
    double x = 0, y = 0;
    bool shown = false;
};

// Flushes after each line, because stdout into a pipe is buffered in blocks and a waiting reader
// would get the events late. A format that uses fewer than two numbers leaves the rest unread.
void say(const char* format, double a = 0, double b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

const char* button_name(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT: return "left";
    case BTN_RIGHT: return "right";
    case BTN_MIDDLE: return "middle";
    default: return "other";
    }
}

// A white buffer of the size the compositor asked for.
wl_buffer* white_buffer(Probe& probe, int width, int height) {
    // XRGB8888 takes four bytes a pixel: 64 by 64 gives a stride of 256 and a size of 16384 bytes.
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("penrelay-wayland-probe", MFD_CLOEXEC);
    // A new memfd is empty. It must be given its size before the mapping is written, or touching
    // the pages raises SIGBUS.
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // All bits set is white in the three colour bytes; the format ignores the fourth.
    std::memset(pixels, 0xFF, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(probe.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool object and
    // our descriptor can both go once the buffer has been requested.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Coordinates come as 24.8 fixed point, in steps of 1/256: a raw 2688 is 10.5 and prints as 10.50.
// The place is stored as well, so that a button pressed before any motion has one to report.
void pointer_enter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& probe = *static_cast<Probe*>(data);
    probe.x = wl_fixed_to_double(x);
    probe.y = wl_fixed_to_double(y);
    say("enter %.2f %.2f\n", probe.x, probe.y);
}
void pointer_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) { say("leave\n"); }
void pointer_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& probe = *static_cast<Probe*>(data);
    probe.x = wl_fixed_to_double(x);
    probe.y = wl_fixed_to_double(y);
    say("motion %.2f %.2f\n", probe.x, probe.y);
}
// A button event carries no coordinates, so the line gives the place of the last enter or motion.
void pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    auto& probe = *static_cast<Probe*>(data);
    std::printf("button %s %s %.2f %.2f\n", button_name(button),
                state == WL_POINTER_BUTTON_STATE_PRESSED ? "pressed" : "released", probe.x, probe.y);
    std::fflush(stdout);
}
// Version 5 of the pointer sends these events too. They are ignored, but their handlers must
// exist, since libwayland aborts the program when an event meets a null one.
void pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, std::uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// The events of later versions than the one bound never come.
const wl_pointer_listener pointer_listener = {.enter = pointer_enter,
                                              .leave = pointer_leave,
                                              .motion = pointer_motion,
                                              .button = pointer_button,
                                              .axis = pointer_axis,
                                              .frame = pointer_frame,
                                              .axis_source = pointer_axis_source,
                                              .axis_stop = pointer_axis_stop,
                                              .axis_discrete = pointer_axis_discrete,
                                              .axis_value120 = nullptr};

// The compositor may send the capabilities again whenever they change. The null check keeps a
// single pointer object; a second one would print each event twice.
void seat_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& probe = *static_cast<Probe*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && probe.pointer == nullptr) {
        probe.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(probe.pointer, &pointer_listener, &probe);
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

// A client that leaves a ping unanswered may be treated as hung by the compositor.
void shell_ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shell_listener = {shell_ping};

int width = 0, height = 0;  // as the compositor last asked

// A size of zero means that the client may choose, so the last real size stays. Nothing is drawn
// here: the xdg_surface configure that follows closes the group of events and applies the size.
void toplevel_configure(void*, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
}
void toplevel_close(void*, xdg_toplevel*) {}
const xdg_toplevel_listener toplevel_listener = {
    .configure = toplevel_configure, .close = toplevel_close, .configure_bounds = nullptr, .wm_capabilities = nullptr};

// The first configure comes before the window is mapped, with no size: a
// small buffer maps it, and the compositor then asks for the whole output.
void surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto& probe = *static_cast<Probe*>(data);
    // The acknowledgement has to precede the commit below, which is the one that answers this
    // configure.
    xdg_surface_ack_configure(surface, serial);
    const int w = width > 0 ? width : 64, h = height > 0 ? height : 64;
    // A configure that only changes other state keeps its buffer and still gets a commit. With no
    // size yet the buffer is 64 by 64; a later request for 1920 by 1080 differs and replaces it.
    if (w != probe.buffer_width || h != probe.buffer_height) {
        if (probe.buffer != nullptr) wl_buffer_destroy(probe.buffer);
        probe.buffer = white_buffer(probe, w, h);
        probe.buffer_width = w;
        probe.buffer_height = h;
        wl_surface_attach(probe.surface, probe.buffer, 0, 0);
        wl_surface_damage(probe.surface, 0, 0, w, h);
    }
    wl_surface_commit(probe.surface);
    // The line waits for a real size from the compositor, so the small mapping buffer is not
    // reported, and later resizes print nothing more.
    if (width > 0 && height > 0 && !probe.shown) {
        probe.shown = true;
        say("ready %.0f %.0f\n", width, height);
    }
}
const xdg_surface_listener surface_listener = {surface_configure};

// Runs once for each global announced. The version bound limits which events can arrive, so
// raising one means filling the matching listener slots. Shell and seat get their listeners right
// at binding, before their first events can be dispatched.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& probe = *static_cast<Probe*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        probe.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        probe.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        probe.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(probe.shell, &shell_listener, &probe);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        probe.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(probe.seat, &seat_listener, &probe);
    }
}
void global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "penrelay-wayland-probe: cannot connect to the Wayland display\n");
        return 1;
    }
    Probe probe;
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &probe);
    // When the roundtrip returns, the globals that existed at connection have been announced, so a
    // null member below means a missing global. The seat's capabilities may still be on their way
    // and are then handled in the loop.
    wl_display_roundtrip(display);
    if (probe.compositor == nullptr || probe.shm == nullptr || probe.shell == nullptr || probe.seat == nullptr) {
        std::fprintf(stderr, "penrelay-wayland-probe: the compositor lacks a global it needs\n");
        return 1;
    }
    probe.surface = wl_compositor_create_surface(probe.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(probe.shell, probe.surface);
    // Both listeners are in place before the commit below sets off the first configure.
    xdg_surface_add_listener(surface, &surface_listener, &probe);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &probe);
    xdg_toplevel_set_title(toplevel, "Penrelay pointer probe");
    xdg_toplevel_set_app_id(toplevel, "penrelay-wayland-probe");
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    // This commit carries no buffer on purpose: xdg-shell demands an empty one first, and
    // attaching a buffer before the first configure is a protocol error.
    wl_surface_commit(probe.surface);
    // Dispatch also sends the queued requests before it blocks. A lost connection returns -1 and
    // counts as a normal end, with status 0.
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
