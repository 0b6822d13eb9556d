#include "tools/trace_file.h"

#include "tools/trace_output.h"

#include "platform/binary_stdio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int trace_file(const TraceOptions& options) {
    const bool fromStdin = options.file.empty();
    const char* const name = fromStdin ? "standard input" : options.file.c_str();
    std::FILE* in = fromStdin ? (set_binary_mode(stdin) ? stdin : nullptr) : std::fopen(options.file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "penrelay-trace: cannot open %s: %s\n", name, std::strerror(errno));
        return 1;
    }

    TPointerDecoder decoder;
    StdoutTraceSink sink;
    decoder.SetTraceSink(&sink);
    set_trace_injection(decoder, options.inject);
    decoder.ScaleFactor = options.scale;

    // Each block read goes to the decoder as one chunk, as the reader thread
    // hands over what one poll of the port finds.
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::uint8_t buffer[4096];
    int status = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        if (got > 0) {
            decoder.AppendBytes(buffer, static_cast<std::uint32_t>(got));
            decoder.DecodeBytes();
        }
        if (got < sizeof buffer) {
            if (std::ferror(in)) {
                std::fprintf(stderr, "penrelay-trace: cannot read %s: %s\n", name, std::strerror(errno));
                status = 1;
                break;
            }
            if (std::feof(in)) break;
        }
    }
    if (!fromStdin) std::fclose(in);
    return status;
}
