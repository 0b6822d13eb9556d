// Reading a tool's input (a file, a pipe, a terminal) so that a request to
// end (close_requests.h) is followed also while nothing comes: a tool
// reading a device through a pipe ends in order on Ctrl+C and can still say
// what it has read.
#pragma once

#include "platform/close_requests.h"

#include <cstddef>
#include <cstdio>

struct StoppableRead {
    std::size_t count = 0;  // bytes read
    bool ended = false;     // the input has no more
    bool stopped = false;   // a request to end came first
    int error = 0;          // the errno of a failed read, else 0
};

// Reads at most `size` bytes of `stream`, which must be unbuffered, as soon
// as some are there. On POSIX a request ends the wait; on Windows a read of
// a pipe or a console waits for its bytes (or its end) and a request is
// seen once it returns.
StoppableRead read_unless_stopped(std::FILE* stream, void* buffer, std::size_t size, TCloseRequests& requests);
