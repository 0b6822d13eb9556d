// A sine tone through ALSA's default playback device.
#pragma once

#include <chrono>

// Plays the tone and returns when it has sounded, or at the deadline, whichever
// comes first. False when no device could be opened, so that nothing sounded;
// the device is opened without blocking, so a missing or busy one costs no wait.
bool play_alsa_tone(unsigned frequency, std::chrono::milliseconds duration,
                    std::chrono::steady_clock::time_point deadline);
