/*
 * Splits each movement into its top two bits, packed into the first byte, and its low six, sent in
 * a byte of their own. Those later bytes stay at or below 0x3F, so the 0x40 mark tells a reader
 * where a report begins.
 */
#include "tools/sim/mouse_packet.h"

namespace {

constexpr std::uint8_t FirstByteMark = 0x40;
constexpr std::uint8_t LeftButtonBit = 0x20;
constexpr std::uint8_t RightButtonBit = 0x10;
constexpr std::uint8_t LowSixBits = 0x3F;

}  // namespace

std::array<std::uint8_t, mouse_packet_size> encode_mouse_packet(const MousePacket& packet) {
    // Unsigned copies keep the two's complement bits: dx -1 is 0xFF, so with dy 0 and no buttons
    // the bytes are 0x43, 0x3F, 0x00.
    const auto x = static_cast<std::uint8_t>(packet.dx);
    const auto y = static_cast<std::uint8_t>(packet.dy);
    std::uint8_t first = FirstByteMark | static_cast<std::uint8_t>(((y >> 6) << 2) | (x >> 6));
    if (packet.left) first |= LeftButtonBit;
    if (packet.right) first |= RightButtonBit;
    return {first, static_cast<std::uint8_t>(x & LowSixBits), static_cast<std::uint8_t>(y & LowSixBits)};
}

std::vector<std::uint8_t> encode_mouse_packets(std::span<const MousePacket> packets) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(packets.size() * mouse_packet_size);
    for (const MousePacket& packet : packets) {
        const auto encoded = encode_mouse_packet(packet);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}
