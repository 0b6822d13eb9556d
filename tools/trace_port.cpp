// Stand-in until the serial reader is part of the build.
#include "tools/trace_port.h"

#include <cstdio>

int trace_port(const TraceOptions&) {
    std::fputs("penrelay-trace: reading a serial port is not available in this build\n", stderr);
    return 1;
}
