// The cost of penrelay-trace --picture. Prints the rows of its section of
// BENCHMARKS.md (bench/picture/run.sh adds the headings).
//
// In the tool's own code: the decoder's events go into the picture as the
// tool sends them; the time to follow the path is what the picture adds to
// decoding (the same stream decoded into nothing is taken away), and the time
// to write is from the end of the input to the file written. Through the
// built tool: the whole run on the stream's file, with and without
// --picture, its trace lines to /dev/null.
#include "app/PointerDecoder.h"
#include "child_process.h"
#include "tools/picture_layout.h"
#include "tools/picture_png.h"
#include "tools/picture_svg.h"
#include "tools/sim/figures.h"
#include "tools/sim/mouse_packet.h"
#include "tools/trace_picture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ten minutes of a 115200 baud 8N1 line: 3840 packets a second.
constexpr std::size_t TenMinutes = 3840 * 600;
constexpr int Repetitions = 5;

TracePicture* drawing = nullptr;
void draw_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    drawing->add_event(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
}
void discard_event(DWORD, DWORD, DWORD, DWORD, ULONG_PTR) {}

class DiscardingTrace final : public TTraceSink {
public:
    void PostTraceLine(const char*) noexcept override {}
};

std::vector<std::uint8_t> repeat_to(const std::vector<MousePacket>& cycle, std::size_t packets) {
    std::vector<MousePacket> all;
    all.reserve(packets);
    while (all.size() < packets)
        all.insert(all.end(), cycle.begin(), cycle.begin() + std::min(cycle.size(), packets - all.size()));
    return encode_mouse_packets(all);
}

std::vector<MousePacket> figures_in_turn() {
    std::vector<MousePacket> cycle;
    for (const FigureInfo& figure : figure_catalog()) {
        const auto packets = *figure_packets(figure.name);
        cycle.insert(cycle.end(), packets.begin(), packets.end());
    }
    return cycle;
}

struct Stream {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Decodes in the reader's pieces of one 5 ms poll (about 58 bytes).
void decode(const std::vector<std::uint8_t>& bytes, TracePicture* picture, std::int32_t factor) {
    DiscardingTrace trace;
    TPointerDecoder decoder;
    decoder.SetTraceSink(&trace);
    drawing = picture;
    decoder.SetMouseEventFunction(picture != nullptr ? &draw_event : &discard_event);
    decoder.ScaleFactor = factor;
    constexpr std::size_t Piece = 57;
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        decoder.AppendBytes(bytes.data() + at, static_cast<std::uint32_t>(std::min(Piece, bytes.size() - at)));
        decoder.DecodeBytes();
    }
    if (picture != nullptr) picture->finish();
}

double median_ms(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::size_t points_of(const TracePicture& picture) {
    std::size_t n = 0;
    for (const PathStretch& stretch : picture.stretches()) n += stretch.points.size();
    return n;
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string png_of(const TracePicture& picture, const PictureLayout& layout) {
    std::string error;
    return png_picture(picture, layout, error).value_or("");
}

struct Event {
    DWORD flags, dx, dy;
};
std::vector<Event>* recording = nullptr;
void record_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) { recording->push_back({flags, dx, dy}); }

// The decoder's events of a stream, as the tool's picture receives them.
std::vector<Event> events_of(const std::vector<std::uint8_t>& bytes) {
    std::vector<Event> events;
    recording = &events;
    DiscardingTrace trace;
    TPointerDecoder decoder;
    decoder.SetTraceSink(&trace);
    decoder.SetMouseEventFunction(&record_event);
    decoder.ScaleFactor = 1;
    decoder.AppendBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    decoder.DecodeBytes();
    return events;
}

// The row of one stream: the path followed, and the picture written as each
// format.
void measure_in_process(const Stream& stream, const fs::path& dir) {
    const double decodeOnly = median_ms([&] { decode(stream.bytes, nullptr, 1); });
    const std::vector<Event> events = events_of(stream.bytes);
    const double follow = median_ms([&] {
        TracePicture picture;
        for (const Event& e : events)
            picture.add_event(e.flags, static_cast<std::int32_t>(e.dx), static_cast<std::int32_t>(e.dy));
        picture.finish();
    });
    TracePicture picture;
    decode(stream.bytes, &picture, 1);
    std::string svg, png;
    const double writeSvg = median_ms([&] {
        svg = svg_picture(picture, lay_out_picture(picture, 1));
        write_file(dir / "picture.svg", svg);
    });
    const double writePng = png_pictures_available() ? median_ms([&] {
        png = png_of(picture, lay_out_picture(picture, 1));
        write_file(dir / "picture.png", png);
    })
                                                     : 0;
    std::printf("| %s | %zu | %zu%s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n", stream.name, events.size(),
                points_of(picture), picture.shortened() ? " (cut)" : "", decodeOnly, follow, writeSvg,
                static_cast<double>(svg.size()) / 1e3, writePng, static_cast<double>(png.size()) / 1e3);
}

// The built tool on the stream's file, its lines to /dev/null.
double tool_run_ms(const std::vector<std::string>& argv) {
    return median_ms([&] {
        ChildProcess tool(argv, ChildOptions().output_appended_to("/dev/null"));
        const ChildExit exit = tool.wait_exit();
        if (exit != ChildExit{0})
            std::fprintf(stderr, "bench_picture: %s ended with %s\n", argv[0].c_str(), describe(exit).c_str());
    });
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("bench-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // The signature, as the README draws it.
    const auto signature = *figure_packets("signature");
    for (const std::int32_t factor : {1, 3}) {
        TracePicture picture;
        decode(encode_mouse_packets(signature), &picture, factor);
        const PictureLayout layout = lay_out_picture(picture, factor);
        std::printf("signature_svg_%d=%zu\n", factor, svg_picture(picture, layout).size());
        std::printf("signature_png_%d=%zu\n", factor, png_of(picture, layout).size());
        std::printf("signature_points_%d=%zu\n", factor, points_of(picture));
    }
    std::printf("--\n");

    const std::vector<Stream> streams = {
        {"the four figures in turn", repeat_to(figures_in_turn(), TenMinutes)},
        {"one right, one left by turns", repeat_to({{1, 0}, {-1, 0}}, TenMinutes)},
        {"a turn at every move", repeat_to({{1, 0}, {0, 1}}, TenMinutes)},
    };
    for (const Stream& stream : streams) measure_in_process(stream, dir);
    std::printf("--\n");

    const fs::path input = dir / "stream.bin";
    write_file(input, std::string(streams[0].bytes.begin(), streams[0].bytes.end()));
    const double plain = tool_run_ms({TRACE_TOOL, input.string()});
    const double svg = tool_run_ms({TRACE_TOOL, "--picture", (dir / "tool.svg").string(), input.string()});
    const double png = tool_run_ms({TRACE_TOOL, "--picture", (dir / "tool.png").string(), input.string()});
    std::printf("tool_plain_ms=%.0f\ntool_svg_ms=%.0f\ntool_png_ms=%.0f\ntool_svg_bytes=%ju\n", plain, svg, png,
                static_cast<std::uintmax_t>(fs::file_size(dir / "tool.svg")));
    fs::remove_all(dir);
    return 0;
}
