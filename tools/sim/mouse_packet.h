// One report of the pointing device and its three bytes on the wire, in the
// serial-mouse layout that the program's decoder reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct MousePacket {
    std::int8_t dx = 0;  // right is positive
    std::int8_t dy = 0;  // down is positive
    bool left = false;
    bool right = false;

    bool operator==(const MousePacket&) const = default;
};

inline constexpr std::size_t mouse_packet_size = 3;

// First byte: 0x40 | left 0x20 | right 0x10 | dy bits 7..6 at 3..2 | dx bits
// 7..6 at 1..0; then the low six bits of dx and of dy.
std::array<std::uint8_t, mouse_packet_size> encode_mouse_packet(const MousePacket& packet);
std::vector<std::uint8_t> encode_mouse_packets(std::span<const MousePacket> packets);
