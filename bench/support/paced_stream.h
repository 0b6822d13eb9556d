// The device's side of a full line: packets written on the pty master as a
// 115200 baud 8N1 line carries them (3840 a second; a pty itself does not
// pace), one right and one left by turns. Each packet is a change of
// movement, so the program injects one motion for each, and the pointer is
// back where it started after every pair.
#pragma once

#include "pty_pair.h"

#include <chrono>
#include <cstdint>

inline constexpr std::uint32_t LineBaud = 115200;
inline constexpr std::uint64_t LinePacketsPerSecond = LineBaud / 10 / 3;

// The number of packets in `seconds` of the line, even.
std::uint64_t line_packets_in(std::chrono::seconds seconds);

struct StreamRun {
    std::uint64_t packets = 0;
    double seconds = 0;  // from the first write until the last
    double rate() const { return seconds > 0 ? static_cast<double>(packets) / seconds : 0; }
};

// How the line's bytes reach the reader: one packet at a time, as from a
// UART at its most eager, or in pieces of 20 packets (60 bytes, about 5 ms
// of the line), as a USB serial adapter hands them over in its packets of up
// to 62 bytes. A reader that polls every 5 ms sees the same either way; one
// that wakes for each piece does not.
inline constexpr std::uint64_t PacketAtATime = 1;
inline constexpr std::uint64_t UsbAdapterPieces = 20;

// Writes `packets` (even) packets on the device's master from now on, each
// piece once the line has carried its last packet, and returns once the last
// has been written.
StreamRun send_paced_packets(PtyPair& device, std::uint64_t packets, std::uint64_t packetsPerWrite = PacketAtATime);

// One packet that moves the pointer by (dx, dy): after a stream, a move that
// shows once every packet before it was taken, and a lost one as an offset.
Bytes marker_packet(int dx, int dy);
