/*
 * Answers no at once, so callers keep the Windows expectation.
 */
#include "wine_behaviour.h"

bool running_under_wine() { return false; }
