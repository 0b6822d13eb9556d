// Decoder throughput: bytes in, one (discarded) pointer event per packet out,
// in chunks of the sizes the reader hands over.
#include "app/PointerDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::uint64_t events = 0;

void count_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) { ++events; }

class DiscardingTrace final : public TTraceSink {
public:
    void PostTraceLine(const char* line) noexcept override { benchmark::DoNotOptimize(line); }
};

constexpr std::size_t StreamBytes = 3 * 100000;

// A pen stroke: varying motion, the left button pressed and released now and then.
std::vector<std::uint8_t> valid_packets() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(StreamBytes);
    for (std::size_t i = 0; bytes.size() < StreamBytes; ++i) {
        const int dx = static_cast<int>(i % 7) - 3;
        const int dy = static_cast<int>(i % 5) - 2;
        const bool left = (i / 50) % 2 == 1;
        const auto ux = static_cast<std::uint8_t>(dx);
        const auto uy = static_cast<std::uint8_t>(dy);
        bytes.push_back(static_cast<std::uint8_t>(0x40 | (left ? 0x20 : 0) | ((uy >> 6) << 2) | (ux >> 6)));
        bytes.push_back(ux & 0x3F);
        bytes.push_back(uy & 0x3F);
    }
    return bytes;
}

std::vector<std::uint8_t> random_bytes() {
    std::mt19937 random(2024);
    std::vector<std::uint8_t> bytes(StreamBytes);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void decode_stream(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    DiscardingTrace trace;
    TPointerDecoder decoder;
    decoder.SetMouseEventFunction(&count_event);
    decoder.SetTraceSink(&trace);
    decoder.ScaleFactor = 3;
    events = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - at);
            decoder.AppendBytes(stream.data() + at, static_cast<std::uint32_t>(n));
            decoder.DecodeBytes();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

void BM_DecodeValidPackets(benchmark::State& state) {
    static const auto stream = valid_packets();
    decode_stream(state, stream);
}

void BM_DecodeRandomBytes(benchmark::State& state) {
    static const auto stream = random_bytes();
    decode_stream(state, stream);
}

// 3: one packet per poll; 96: a 5 ms poll at 115200 baud (about 58 bytes)
// rounded up; 4096 and 32768: a reader that fell behind.
BENCHMARK(BM_DecodeValidPackets)->Arg(3)->Arg(96)->Arg(4096)->Arg(32768);
BENCHMARK(BM_DecodeRandomBytes)->Arg(3)->Arg(96)->Arg(4096)->Arg(32768);

}  // namespace

BENCHMARK_MAIN();
