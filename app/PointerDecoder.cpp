#include "app/PointerDecoder.h"

namespace {

// What "%02x" writes of value: lower-case hexadecimal, at least two digits.
// By hand, since the trace line is made for every event on the reader's
// thread and snprintf's parsing of the format costs more than the line.
char* write_hex(char* out, std::uint32_t value) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (n < 2) digits[n++] = '0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

// The trace line "%02x,%02x,%02x" of an event, zero-terminated: at most 20
// characters and the zero.
void write_trace_line(char* out, std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) {
    out = write_hex(out, flags);
    *out++ = ',';
    out = write_hex(out, dx);
    *out++ = ',';
    out = write_hex(out, dy);
    *out = '\0';
}

constexpr std::uint8_t FirstByteMark = 0x40;

std::int32_t advance(std::int32_t index) {
    ++index;
    return index == TPointerDecoder::RingSize ? 0 : index;
}

std::int32_t sign_extend_8(unsigned value) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value)); }

}  // namespace

std::int32_t scaled_movement(std::int32_t delta, std::int32_t factor) {
    const auto wide = static_cast<std::int64_t>(delta) * static_cast<std::int64_t>(factor);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

TPointerDecoder::TPointerDecoder()
    : LeftDown(false),
      RightDown(false),
      DeltaX(0),
      DeltaY(0),
      PrevLeft(false),
      PrevRight(false),
      PrevDeltaX(0),
      PrevDeltaY(0),
      ParseState(0),
      PacketBytes{},
      ByteRing{},
      WriteIndex(0),
      ReadIndex(0),
      ScaleFactor(0),
      TraceText{},
      Inject(&mouse_event),
      TraceSink(nullptr) {}

void TPointerDecoder::AppendBytes(const std::uint8_t* data, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // One slot always stays free: a full ring would look empty. When the
        // chunk would reach it, decode what is there first.
        if (advance(WriteIndex) == ReadIndex) DecodeBytes();
        ByteRing[WriteIndex] = data[i];
        WriteIndex = advance(WriteIndex);
    }
}

void TPointerDecoder::DecodeBytes() {
    while (ReadIndex != WriteIndex) {
        const std::uint8_t byte = ByteRing[ReadIndex];
        ReadIndex = advance(ReadIndex);
        const bool first = (byte & FirstByteMark) != 0;

        if (first) {
            // A first byte starts a packet whatever was held before it.
            PacketBytes[0] = byte;
            ParseState = 1;
        } else if (ParseState == 1) {
            PacketBytes[1] = byte;
            ParseState = 2;
        } else if (ParseState == 2) {
            PacketBytes[2] = byte;
            DecodePacket();
            ParseState = 0;
        }
        // A data byte outside a packet is dropped.
    }
}

void TPointerDecoder::DecodePacket() {
    const unsigned b1 = PacketBytes[0];
    const unsigned b2 = PacketBytes[1];
    const unsigned b3 = PacketBytes[2];
    LeftDown = (b1 & 0x20) != 0;
    RightDown = (b1 & 0x10) != 0;
    DeltaX = sign_extend_8(((b1 & 0x03) << 6) | (b2 & 0x3F));
    DeltaY = sign_extend_8(((b1 & 0x0C) << 4) | (b3 & 0x3F));
    EmitPointerEvent();
}

void TPointerDecoder::EmitPointerEvent() {
    DWORD flags = 0;
    // Every report is relative to the one before, so a repeated non-zero
    // movement moves again; a stop after movement is still reported.
    if (DeltaX != PrevDeltaX || DeltaY != PrevDeltaY || DeltaX != 0 || DeltaY != 0) flags |= MOUSEEVENTF_MOVE;

    const std::int32_t factor = ScaleFactor.load(std::memory_order_relaxed);
    const std::int32_t dx = scaled_movement(DeltaX, factor);
    const std::int32_t dy = scaled_movement(DeltaY, factor);

    if (LeftDown != PrevLeft) flags |= LeftDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    if (RightDown != PrevRight) flags |= RightDown ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;

    write_trace_line(TraceText, flags, static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy));
    if (TraceSink != nullptr) TraceSink->PostTraceLine(TraceText);

    DWORD injected = flags;
    if (!HeldLeft) injected &= ~MOUSEEVENTF_LEFTUP;
    if (!HeldRight) injected &= ~MOUSEEVENTF_RIGHTUP;
    if ((injected & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP)) != 0) HeldLeft = LeftDown;
    if ((injected & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP)) != 0) HeldRight = RightDown;
    Inject(injected, static_cast<DWORD>(dx), static_cast<DWORD>(dy), 0, 0);

    PrevDeltaX = DeltaX;
    PrevDeltaY = DeltaY;
    PrevLeft = LeftDown;
    PrevRight = RightDown;
}

void TPointerDecoder::ReadingStopped() {
    const DWORD flags = (HeldLeft ? MOUSEEVENTF_LEFTUP : 0) | (HeldRight ? MOUSEEVENTF_RIGHTUP : 0);
    HeldLeft = false;
    HeldRight = false;
    if (flags != 0) Inject(flags, 0, 0, 0, 0);
}
