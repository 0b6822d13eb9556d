#include "tools/trace_file.h"

#include "platform/binary_stdio.h"
#include "platform/close_requests.h"
#include "platform/stoppable_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

TraceEnd trace_file(const TraceOptions& options, TracePicture* picture) {
    // Ctrl+C, a kill or the terminal going away end the reading in order, so
    // that what came is still drawn: a device read through a pipe has no end.
    TCloseRequests stop;
    const bool fromStdin = options.file.empty();
    const char* const name = fromStdin ? "standard input" : options.file.c_str();
    std::FILE* in = fromStdin ? (set_binary_mode(stdin) ? stdin : nullptr) : std::fopen(options.file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "penrelay-trace: cannot open %s: %s\n", name, std::strerror(errno));
        return {1, false};
    }

    TPointerDecoder decoder;
    StdoutTraceSink sink;
    decoder.SetTraceSink(&sink);
    send_trace_events(decoder, options.inject, picture);
    decoder.ScaleFactor = options.scale;

    // Each read goes to the decoder as one chunk, as the reader thread hands
    // over what one poll of the port finds.
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::uint8_t buffer[4096];
    TraceEnd end{0, true};
    for (;;) {
        const StoppableRead got = read_unless_stopped(in, buffer, sizeof buffer, stop);
        if (got.count > 0) {
            decoder.AppendBytes(buffer, static_cast<std::uint32_t>(got.count));
            decoder.DecodeBytes();
        }
        if (got.error != 0) {
            std::fprintf(stderr, "penrelay-trace: cannot read %s: %s\n", name, std::strerror(got.error));
            end.status = 1;
            break;
        }
        if (got.ended || got.stopped) break;
    }
    if (!fromStdin) std::fclose(in);
    return end;
}
