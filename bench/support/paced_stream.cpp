/*
 * Plays alternating right and left packets into a pty against a schedule counted from one start
 * time. Each pass writes everything already due, then sleeps until the next piece is complete.
 */
#include "paced_stream.h"

#include "tools/sim/line_schedule.h"
#include "tools/sim/mouse_packet.h"

#include <algorithm>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

std::uint64_t line_packets_in(std::chrono::seconds seconds) {
    const std::uint64_t packets = static_cast<std::uint64_t>(seconds.count()) * LinePacketsPerSecond;
    // Dropping an odd packet would keep right and left moves paired; 3840 a second is already
    // even.
    return packets - packets % 2;
}

Bytes marker_packet(int dx, int dy) {
    return encode_mouse_packets(std::vector<MousePacket>{{static_cast<std::int8_t>(dx), static_cast<std::int8_t>(dy)}});
}

StreamRun send_paced_packets(PtyPair& device, std::uint64_t packets, std::uint64_t packetsPerWrite) {
    const Bytes right = marker_packet(1, 0);
    const Bytes left = marker_packet(-1, 0);
    const LineSchedule schedule(LineBaud, mouse_packet_size, std::chrono::nanoseconds(0));
    const auto since = Clock::now();
    std::uint64_t sent = 0;
    Bytes chunk;
    while (sent < packets) {
        // What fell due while this thread slept goes in one write, so that a
        // late wake-up costs no packets and no drift.
        const auto elapsed = Clock::now() - since;
        chunk.clear();
        while (sent < packets && schedule.offset_of(sent) <= elapsed) {
            // Direction follows the running count, so turns continue across writes of any size.
            const Bytes& packet = sent % 2 == 0 ? right : left;
            chunk.insert(chunk.end(), packet.begin(), packet.end());
            ++sent;
        }
        if (!chunk.empty()) device.Write(chunk);
        if (sent < packets) {
            // With 20 per write and none sent, this is packet 19, so packets 0 to 19 go together.
            // A piece size of 0 counts as 1.
            const std::uint64_t lastOfNextWrite =
                std::min(sent + std::max<std::uint64_t>(packetsPerWrite, 1), packets) - 1;
            std::this_thread::sleep_until(since + schedule.offset_of(lastOfNextWrite));
        }
    }
    return {packets, std::chrono::duration<double>(Clock::now() - since).count()};
}
