// The message that tells the user, once at start-up, that the pointer
// cannot be moved on this desktop, or only over part of it, and what to do
// about it.
#pragma once

#include <optional>
#include <string>

#include "platform/pointer_status.h"

// nullopt when injection works everywhere.
std::optional<std::string> pointer_problem_message(const PointerInjectionStatus& status);
