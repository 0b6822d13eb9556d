// Opening an X connection without hanging on a display that never answers
// (a remote host that drops packets, a server that is stopped).
#pragma once

#include <chrono>
#include <string>

typedef struct _XDisplay Display;

struct XDisplayOpening {
    enum Outcome { Opened, Refused, NoAnswer } outcome = Refused;
    Display* display = nullptr;  // the caller's to close when Opened
};

// XOpenDisplay(name), but giving up after `deadline`. An attempt given up on
// finishes in the background and closes what it opened.
XDisplayOpening open_x_display_within(const std::string& name, std::chrono::milliseconds deadline);

// Waits until every attempt given up on has finished, for at most `deadline`.
// False when some are still waiting for their server.
bool wait_for_background_x_opens(std::chrono::milliseconds deadline);
