#include "tools/trace_file.h"

#include "tools/trace_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int trace_file(const TraceOptions& options) {
    const bool fromStdin = options.file.empty();
    const int fd = fromStdin ? STDIN_FILENO : ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "penrelay-trace: cannot open %s: %s\n", options.file.c_str(), std::strerror(errno));
        return 1;
    }

    TPointerDecoder decoder;
    StdoutTraceSink sink;
    decoder.SetTraceSink(&sink);
    set_trace_injection(decoder, options.inject);
    decoder.ScaleFactor = options.scale;

    // Each read is handed over as one chunk, as the reader thread does with
    // what one poll of the port finds.
    std::uint8_t buffer[4096];
    int status = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            decoder.AppendBytes(buffer, static_cast<std::uint32_t>(got));
            decoder.DecodeBytes();
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            std::fprintf(stderr, "penrelay-trace: cannot read %s: %s\n",
                         fromStdin ? "standard input" : options.file.c_str(), std::strerror(errno));
            status = 1;
            break;
        }
    }
    if (!fromStdin) ::close(fd);
    return status;
}
