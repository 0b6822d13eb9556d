#pragma once

#include "tools/trace_options.h"
#include "tools/trace_output.h"

// Reads a serial port through the program's reader and prints its events
// until interrupted or until the port fails; its events also go into
// `picture` when there is one. The reader has ended when it returns.
TraceEnd trace_port(const TraceOptions& options, TracePicture* picture);
