/*
 * Finds input devices by their names in sysfs, opens their event nodes, and turns the kernel's
 * answers into InputEvent values and lists of bit numbers. wait_for() looks repeatedly until a
 * device can be opened, then hands out an EvdevDevice that owns the descriptor and can be moved.
 * The reading methods all loop over read_some(), which does one poll and at most one read. When a
 * read fails for good, gone_ is set and later reads end at once.
 */
#include "evdev_device.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, as when a device goes between the listing
// and this read.
std::string first_line(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

InputEvent event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    InputEvent e;
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

// The kernel fills a bit mask, lowest bit first in each byte: the bytes 03 01 give 0, 1 and 8. The
// request carries its own buffer size, so callers must build it from the same count, rounded up to
// whole bytes. A failed ioctl gives an empty list.
std::vector<unsigned> bits(int fd, unsigned long request, std::size_t count) {
    std::vector<unsigned char> mask((count + 7) / 8);
    std::vector<unsigned> set;
    if (::ioctl(fd, request, mask.data()) < 0) return set;
    for (unsigned bit = 0; bit < count; ++bit)
        if ((mask[bit / 8] & (1u << (bit % 8))) != 0) set.push_back(bit);
    return set;
}

}  // namespace

std::string describe(const InputEvent& e) {
    std::string value = " " + std::to_string(e.value);
    if (e.type == EV_SYN && e.code == SYN_REPORT) return "SYN";
    if (e.type == EV_REL && e.code == REL_X) return "REL_X" + value;
    if (e.type == EV_REL && e.code == REL_Y) return "REL_Y" + value;
    if (e.type == EV_KEY && e.code == BTN_LEFT) return "BTN_LEFT" + value;
    if (e.type == EV_KEY && e.code == BTN_RIGHT) return "BTN_RIGHT" + value;
    return "type " + std::to_string(e.type) + " code " + std::to_string(e.code) + value;
}

std::string describe(const std::vector<InputEvent>& events) {
    std::string text;
    for (const InputEvent& e : events) text += (text.empty() ? "" : ", ") + describe(e);
    return "[" + text + "]";
}

std::ostream& operator<<(std::ostream& os, const InputEvent& e) { return os << describe(e); }

InputEvent rel_x(std::int32_t value) { return event(EV_REL, REL_X, value); }
InputEvent rel_y(std::int32_t value) { return event(EV_REL, REL_Y, value); }
InputEvent button_left(bool down) { return event(EV_KEY, BTN_LEFT, down ? 1 : 0); }
InputEvent button_right(bool down) { return event(EV_KEY, BTN_RIGHT, down ? 1 : 0); }
InputEvent syn() { return event(EV_SYN, SYN_REPORT, 0); }

std::vector<std::string> input_devices_named(const std::string& name) {
    std::vector<std::string> nodes;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/sys/class/input", error)) {
        const std::string node = entry.path().filename().string();
        // The folder also lists entries such as inputN and mouseN; the prefix keeps those out.
        if (node.rfind("event", 0) == 0 && first_line(entry.path() / "device" / "name") == name)
            nodes.push_back("/dev/input/" + node);
    }
    return nodes;
}

bool wait_until_no_device_named(const std::string& name, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    // The lookup comes before the clock, so even a patience of zero gets one full check.
    while (!input_devices_named(name).empty()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::optional<EvdevDevice> EvdevDevice::wait_for(const std::string& name, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        for (const std::string& node : input_devices_named(name)) {
            // devtmpfs makes the node as the device comes; it may lag a moment.
            const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            // A node that does not open is passed over and tried again in the next round. If
            // several devices share the name, the first that opens is taken.
            if (fd >= 0) {
                // Stamps on the clock the tests measure with.
                int clock = CLOCK_MONOTONIC;
                ::ioctl(fd, EVIOCSCLOCKID, &clock);
                return EvdevDevice(fd, node);
            }
        }
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

EvdevDevice::EvdevDevice(EvdevDevice&& other) noexcept
    : fd_(other.fd_), node_(std::move(other.node_)), gone_(other.gone_) {
    // With -1 left behind, the source's destructor closes nothing, and the descriptor has a single
    // owner.
    other.fd_ = -1;
}

EvdevDevice& EvdevDevice::operator=(EvdevDevice&& other) noexcept {
    // Without this check, a move onto itself would close the descriptor and then go on holding its
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        node_ = std::move(other.node_);
        gone_ = other.gone_;
    }
    return *this;
}

EvdevDevice::~EvdevDevice() {
    if (fd_ >= 0) ::close(fd_);
}

std::string EvdevDevice::name() const {
    // The array starts zeroed and the kernel is offered one byte less than its size, so a name cut
    // at 255 bytes still ends in a zero.
    char name[256] = {};
    if (::ioctl(fd_, EVIOCGNAME(sizeof name - 1), name) < 0) return {};
    return name;
}

std::uint16_t EvdevDevice::bus_type() const {
    input_id id{};
    ::ioctl(fd_, EVIOCGID, &id);
    return id.bustype;
}

std::vector<unsigned> EvdevDevice::codes(unsigned type) const {
    // The number of codes depends on the type and sets the mask's size; types not listed here get
    // 64 codes, a mask of 8 bytes.
    const std::size_t count = type == EV_KEY ? KEY_CNT : type == EV_REL ? REL_CNT : type == EV_ABS ? ABS_CNT : 64;
    return bits(fd_, EVIOCGBIT(type, (count + 7) / 8), count);
}

// Type 0 in this request asks for the types themselves, not for the codes of one type.
std::vector<unsigned> EvdevDevice::types() const { return bits(fd_, EVIOCGBIT(0, (EV_CNT + 7) / 8), EV_CNT); }

std::vector<unsigned> EvdevDevice::properties() const {
    return bits(fd_, EVIOCGPROP((INPUT_PROP_CNT + 7) / 8), INPUT_PROP_CNT);
}

std::vector<unsigned> EvdevDevice::keys_down() const { return bits(fd_, EVIOCGKEY((KEY_CNT + 7) / 8), KEY_CNT); }

bool EvdevDevice::read_some(std::vector<InputEvent>& into, std::chrono::milliseconds patience) {
    if (gone_) return false;
    pollfd watched = {fd_, POLLIN, 0};
    // A negative timeout would make poll wait without end, so it is raised to zero, which looks
    // once and returns.
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(0, patience.count())));
    // True means only that the device is not known to be gone; nothing may have been added.
    if (ready <= 0) return true;
    input_event events[64];
    const ssize_t got = ::read(fd_, events, sizeof events);
    if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) return true;
        gone_ = true;  // ENODEV: the device was removed
        return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(input_event); ++i) {
        InputEvent e;
        e.type = events[i].type;
        e.code = events[i].code;
        e.value = events[i].value;
        e.time = events[i].time;
        into.push_back(e);
    }
    return true;
}

std::vector<InputEvent> EvdevDevice::read(std::size_t count, std::chrono::milliseconds patience) {
    std::vector<InputEvent> events;
    const auto deadline = Clock::now() + patience;
    // One read can bring up to 64 events, so the result may be longer than count.
    while (events.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !read_some(events, left)) break;
    }
    return events;
}

std::vector<InputEvent> EvdevDevice::read_for(std::chrono::milliseconds window) {
    // The largest size_t is a count that is not reached in practice, so the window or the loss of
    // the device ends the read.
    return read(static_cast<std::size_t>(-1), window);
}

std::vector<InputEvent> EvdevDevice::read_until_gone(std::chrono::milliseconds patience, bool& gone) {
    std::vector<InputEvent> events;
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The read comes before the time check, so after the deadline there is one last look, with
        // no wait, for events already queued or a device already gone.
        if (!read_some(events, std::max(left, std::chrono::milliseconds(0)))) break;
        if (left.count() <= 0) break;
    }
    gone = gone_;
    return events;
}
