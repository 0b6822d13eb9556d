// An input device of the guest's kernel as its readers see it: found by its
// name under /sys/class/input, read event by event from /dev/input/eventN.
// For the vm test group, inside the guest.
#pragma once

#include <linux/input.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct InputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    timeval time{};  // the kernel's stamp; not compared

    bool operator==(const InputEvent& other) const {
        return type == other.type && code == other.code && value == other.value;
    }
};

// "REL_X -3", "BTN_LEFT 1", "SYN", in a table's words.
std::string describe(const InputEvent& event);
std::string describe(const std::vector<InputEvent>& events);
std::ostream& operator<<(std::ostream& os, const InputEvent& event);

InputEvent rel_x(std::int32_t value);
InputEvent rel_y(std::int32_t value);
InputEvent button_left(bool down);
InputEvent button_right(bool down);
InputEvent syn();

class EvdevDevice {
public:
    // Opens the device named `name` once it is there, waiting up to
    // `patience`; nothing when none came.
    static std::optional<EvdevDevice> wait_for(const std::string& name, std::chrono::milliseconds patience);

    EvdevDevice(EvdevDevice&& other) noexcept;
    EvdevDevice& operator=(EvdevDevice&& other) noexcept;
    ~EvdevDevice();

    const std::string& node() const { return node_; }
    std::string name() const;
    std::uint16_t bus_type() const;
    // The codes the device has of `type` (EV_REL, EV_KEY ...), and the types.
    std::vector<unsigned> codes(unsigned type) const;
    std::vector<unsigned> types() const;
    std::vector<unsigned> properties() const;
    // Which keys and buttons the kernel holds down for the device now.
    std::vector<unsigned> keys_down() const;

    // Events until `count` have come, or until `patience` has passed, or the
    // device has gone: what came.
    std::vector<InputEvent> read(std::size_t count, std::chrono::milliseconds patience);
    // Whatever comes within `window`.
    std::vector<InputEvent> read_for(std::chrono::milliseconds window);
    // Reads until the device goes (the kernel reports ENODEV), giving every
    // event before; false in `gone` when it was still there after `patience`.
    std::vector<InputEvent> read_until_gone(std::chrono::milliseconds patience, bool& gone);

private:
    EvdevDevice(int fd, std::string node) : fd_(fd), node_(std::move(node)) {}
    // One wait and read; false once the device has gone.
    bool read_some(std::vector<InputEvent>& into, std::chrono::milliseconds patience);

    int fd_ = -1;
    std::string node_;
    bool gone_ = false;
};

// The /dev/input/eventN nodes of the devices named `name` now.
std::vector<std::string> input_devices_named(const std::string& name);
// Waits until no device named `name` is left; false after `patience`.
bool wait_until_no_device_named(const std::string& name, std::chrono::milliseconds patience);
