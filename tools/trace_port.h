#pragma once

#include "tools/trace_options.h"

// Reads a serial port through the program's reader and prints its events
// until interrupted or until the port fails. Exit status.
int trace_port(const TraceOptions& options);
