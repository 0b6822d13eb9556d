// Chunks as long as the ring or longer lose nothing: every packet of the
// chunk comes out, in order.
#include "recording.h"

#include <gtest/gtest.h>

namespace {

// Packet i carries its own number in its movements, so order is visible.
std::vector<std::uint8_t> numbered_packets(std::size_t byteCount) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(byteCount);
    for (std::size_t i = 0; bytes.size() < byteCount; ++i) {
        // The low six bits of i go to dx and the next six to dy, so packet 130 is 0x40 0x02 0x02.
        // Both stay within 0 to 63, and the numbering repeats after 4096 packets.
        for (std::uint8_t b : {std::uint8_t{0x40}, std::uint8_t(i & 0x3F), std::uint8_t((i >> 6) & 0x3F)}) {
            // Cuts the last packet short if need be: 10000 bytes are 3333 packets and one start
            // byte.
            if (bytes.size() < byteCount) bytes.push_back(b);
        }
    }
    return bytes;
}

void expect_numbered(const RecordingDecoder& d, std::size_t packets) {
    // Checked first so that the loop cannot index past the events; a failed ASSERT leaves this
    // helper only, not the calling test.
    ASSERT_EQ(d.events.size(), packets);
    for (std::size_t i = 0; i < packets; ++i) {
        ASSERT_EQ(d.events[i].dx, static_cast<std::int32_t>(i & 0x3F)) << "packet " << i;
        ASSERT_EQ(d.events[i].dy, static_cast<std::int32_t>((i >> 6) & 0x3F)) << "packet " << i;
    }
}

class LongChunk : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongChunk, EveryPacketDecodedInOrder) {
    const std::size_t n = GetParam();
    RecordingDecoder d;
    d.Feed(numbered_packets(n));
    expect_numbered(d, n / 3);
    EXPECT_EQ(d.ReadIndex, d.WriteIndex);
    EXPECT_EQ(d.ParseState, static_cast<std::int32_t>(n % 3));
}

TEST_P(LongChunk, SecondChunkCompletesTheLastPacket) {
    const std::size_t n = GetParam();
    // Six more bytes complete any open packet and add at least one whole one.
    const auto stream = numbered_packets(n + 6);
    RecordingDecoder d;
    d.Feed(std::vector<std::uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n)));
    d.Feed(std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(n), stream.end()));
    expect_numbered(d, (n + 6) / 3);
}

// Sizes just around one and two ring lengths of 10000; between them they leave 0, 1 and 2 bytes
// over.
INSTANTIATE_TEST_SUITE_P(Sizes, LongChunk, ::testing::Values(9998, 9999, 10000, 10001, 19999, 20000, 32768));

TEST(LongChunk, ChunkStartingMidRingIsDecodedWhole) {
    RecordingDecoder d;
    d.WriteIndex = d.ReadIndex = 7777;
    d.Feed(numbered_packets(30000));
    expect_numbered(d, 10000);
}

}  // namespace
