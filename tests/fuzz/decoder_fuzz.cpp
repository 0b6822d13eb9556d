// Arbitrary bytes in arbitrary chunks at any factor: the decoder must never
// crash, keep its indices in the ring, and issue exactly one event for every
// packet that a plain model of the framing says was completed.
#include "app/PointerDecoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::size_t events = 0;

void count_event(DWORD flags, DWORD, DWORD, DWORD data, ULONG_PTR extra) {
    if ((flags & ~DWORD{0x1F}) != 0 || data != 0 || extra != 0) std::abort();
    ++events;
}

// The framing rule on its own: a byte with 0x40 starts a packet, two data
// bytes after it complete it.
struct FramingModel {
    int held = 0;
    std::size_t packets = 0;
    void feed(std::uint8_t byte) {
        if (byte & 0x40) {
            held = 1;
        } else if (held == 1) {
            held = 2;
        } else if (held == 2) {
            held = 0;
            ++packets;
        }
    }
};

void check_indices(const TPointerDecoder& d) {
    if (d.ReadIndex < 0 || d.ReadIndex >= TPointerDecoder::RingSize) std::abort();
    if (d.WriteIndex < 0 || d.WriteIndex >= TPointerDecoder::RingSize) std::abort();
    if (d.ParseState < 0 || d.ParseState > 2) std::abort();
    if (std::strlen(d.TraceText) > 20) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static TPointerDecoder* decoder = nullptr;
    delete decoder;
    decoder = new TPointerDecoder;
    decoder->SetMouseEventFunction(&count_event);
    decoder->ScaleFactor = input.ConsumeIntegral<std::int32_t>();
    // Start anywhere in the ring, so that wrapping is reached without huge inputs.
    decoder->WriteIndex = decoder->ReadIndex =
        input.ConsumeIntegralInRange<std::int32_t>(0, TPointerDecoder::RingSize - 1);
    events = 0;
    FramingModel model;

    while (input.remaining_bytes() > 0) {
        // Chunks up to three times the ring, to reach the sliced long-chunk path.
        const auto length = input.ConsumeIntegralInRange<std::size_t>(0, 3 * TPointerDecoder::RingSize);
        std::vector<std::uint8_t> chunk = input.ConsumeBytes<std::uint8_t>(length);
        for (std::uint8_t b : chunk) model.feed(b);
        decoder->AppendBytes(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
        check_indices(*decoder);
        decoder->DecodeBytes();
        check_indices(*decoder);
        if (decoder->ReadIndex != decoder->WriteIndex) std::abort();
        if (events != model.packets) std::abort();
        if (decoder->ParseState != model.held) std::abort();
    }
    return 0;
}
