// A thread's polling cycle: from its read of a serial port until it next
// sleeps (Sleep), calls a serial function again, or ends. A reader that
// decodes what it read and then sleeps until its next poll runs one cycle
// per poll; work that may wait for the end of a cycle is done once at its
// end instead of once per event (the XTest backend sends the cycle's
// pointer events together).
#pragma once

namespace polling_cycle {

// The calling thread has read a serial port: a cycle is under way.
void begin();

bool under_way();

// Has `action` run once when the calling thread's cycle ends. One action
// per thread (the pointer layer's): asking again asks for the same.
void at_end(void (*action)());

// Ends the calling thread's cycle, if one is under way, and runs what was
// asked for at its end.
void end();

}  // namespace polling_cycle
