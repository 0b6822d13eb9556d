#pragma once

#include "tools/trace_options.h"

// Decodes a file (or standard input) and prints its events. Exit status.
int trace_file(const TraceOptions& options);
