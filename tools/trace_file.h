#pragma once

#include "tools/trace_options.h"
#include "tools/trace_output.h"

// Decodes a file (or standard input) and prints its events, until its end
// or a request to stop; its events also go into `picture` when there is one.
TraceEnd trace_file(const TraceOptions& options, TracePicture* picture);
