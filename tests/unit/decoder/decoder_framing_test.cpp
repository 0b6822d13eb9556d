// Packet framing and field decoding: bytes in, decoded packets out.
#include "recording.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Expected decoder fields once the whole input is decoded, so they describe the last complete
    // packet.
    bool left;
    bool right;
    std::int32_t dx;
    std::int32_t dy;
    // Complete packets, counted as injected events; with 0 the fields keep their initial zeros.
    std::size_t packets;
};

std::ostream& operator<<(std::ostream& os, const FramingCase& c) { return os << c.name; }

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, DecodesLastPacket) {
    const FramingCase& c = GetParam();
    RecordingDecoder d;
    d.Feed(c.bytes);
    EXPECT_EQ(d.events.size(), c.packets);
    EXPECT_EQ(d.LeftDown, c.left);
    EXPECT_EQ(d.RightDown, c.right);
    EXPECT_EQ(d.DeltaX, c.dx);
    EXPECT_EQ(d.DeltaY, c.dy);
    // Equal indexes mean that the bytes dropped as strays were consumed too, not left in the ring.
    EXPECT_EQ(d.ReadIndex, d.WriteIndex);
}

// A first byte has 0x40 set; 0x20 is the left button and 0x10 the right. Its bits 0x03 go above
// the six low bits of the second byte to make x, its bits 0x0C above those of the third to make y,
// each a signed 8-bit number. 0x43 0x3D gives 0xC0 | 0x3D = 0xFD, which is -3. A byte with 0x40
// starts a new packet wherever it comes: of 0x40 0x41 0x42 0x01 0x02 only 0x42 counts, so x is
// 0x80 | 0x01 = -127.
INSTANTIATE_TEST_SUITE_P(
    Packets, Framing,
    ::testing::Values(FramingCase{"plus_one_x", {0x40, 0x01, 0x00}, false, false, 1, 0, 1},
                      FramingCase{"minus_three_x", {0x43, 0x3D, 0x00}, false, false, -3, 0, 1},
                      FramingCase{"left_down", {0x60, 0x00, 0x00}, true, false, 0, 0, 1},
                      FramingCase{"right_down", {0x50, 0x00, 0x00}, false, true, 0, 0, 1},
                      FramingCase{"both_buttons_moving", {0x70, 0x05, 0x3E}, true, true, 5, 62, 1},
                      FramingCase{"all_bits_set", {0x7F, 0x3F, 0x3F}, true, true, -1, -1, 1},
                      FramingCase{"largest_positive", {0x45, 0x3F, 0x3F}, false, false, 127, 127, 1},
                      FramingCase{"most_negative", {0x4A, 0x00, 0x00}, false, false, -128, -128, 1},
                      FramingCase{"y_high_bits_only", {0x4C, 0x3F, 0x3F}, false, false, 63, -1, 1},
                      FramingCase{"y_minus_65", {0x48, 0x00, 0x3F}, false, false, 0, -65, 1},
                      FramingCase{"bit7_ignored", {0xC0, 0x81, 0xBF}, false, false, 1, 63, 1},
                      FramingCase{"stray_data_bytes_first", {0x01, 0x02, 0x40, 0x01, 0x00}, false, false, 1, 0, 1},
                      FramingCase{"packet_cut_short", {0x40, 0x01, 0x40, 0x02, 0x03}, false, false, 2, 3, 1},
                      FramingCase{"fourth_byte_discarded", {0x40, 0x01, 0x02, 0x03}, false, false, 1, 2, 1},
                      FramingCase{"first_byte_repeated", {0x40, 0x41, 0x42, 0x01, 0x02}, false, false, -127, 2, 1},
                      FramingCase{"only_data_bytes", {0x01, 0x02, 0x3F, 0x00}, false, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramingState, PacketSplitOverChunksMatchesOneChunk) {
    RecordingDecoder d;
    d.Feed({0x40});
    // ParseState is the number of packet bytes taken so far; the third one completes the packet
    // and returns it to 0.
    EXPECT_EQ(d.ParseState, 1);
    EXPECT_TRUE(d.events.empty());
    // The start byte has already left the ring, so the open packet lives in the decoder's state
    // alone.
    EXPECT_EQ(d.ReadIndex, d.WriteIndex);
    d.Feed({0x01});
    EXPECT_EQ(d.ParseState, 2);
    d.Feed({0x00});
    EXPECT_EQ(d.ParseState, 0);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0], (RecordedEvent{MOUSEEVENTF_MOVE, 1, 0, 0, 0}));
}

TEST(FramingState, TwoPacketsInOneChunkGiveTwoEventsInOrder) {
    RecordingDecoder d;
    d.Feed({0x40, 0x01, 0x00, 0x40, 0x02, 0x00});
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].dx, 1);
    EXPECT_EQ(d.events[1].dx, 2);
}

TEST(FramingState, NothingUnreadAndEmptyAppendChangeNothing) {
    RecordingDecoder d;
    // Leaves a packet open, so that a call which wrongly reset the framing would show in
    // ParseState.
    d.Feed({0x40, 0x01});
    d.DecodeBytes();
    d.AppendBytes(nullptr, 0);
    d.DecodeBytes();
    EXPECT_EQ(d.WriteIndex, 2);
    EXPECT_EQ(d.ReadIndex, 2);
    EXPECT_EQ(d.ParseState, 2);
    EXPECT_TRUE(d.events.empty());
}

TEST(FramingState, NewDecoderIsAllZero) {
    // The plain base class, because RecordingDecoder's constructor sets ScaleFactor to 1.
    const TPointerDecoder fresh;
    EXPECT_FALSE(fresh.LeftDown || fresh.RightDown || fresh.PrevLeft || fresh.PrevRight);
    EXPECT_EQ(fresh.DeltaX | fresh.DeltaY | fresh.PrevDeltaX | fresh.PrevDeltaY, 0);
    EXPECT_EQ(fresh.ParseState, 0);
    EXPECT_EQ(fresh.WriteIndex, 0);
    EXPECT_EQ(fresh.ReadIndex, 0);
    EXPECT_EQ(fresh.ScaleFactor.load(), 0);
    EXPECT_EQ(fresh.TraceText[0], '\0');
}

TEST(Ring, BytesAppendedAcrossTheEndAreDecodedInOrder) {
    RecordingDecoder d;
    // An empty ring two bytes before its end: five bytes fill 9998, 9999, 0, 1 and 2, so both
    // indexes end at 3 (9998 + 5 - 10000).
    d.WriteIndex = d.ReadIndex = 9998;
    d.Feed({0x40, 0x01, 0x00, 0x40, 0x02});
    EXPECT_EQ(d.WriteIndex, 3);
    EXPECT_EQ(d.ReadIndex, 3);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].dx, 1);
    // The second packet still lacks its third byte, which the next chunk brings.
    EXPECT_EQ(d.ParseState, 2);
    d.Feed({0x00});
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[1].dx, 2);
}

}  // namespace
