// The one way into our event handlers. Qt lets no exception cross its event
// loop; an error that leaves a handler is shown in the error box instead, and
// the program goes on.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

// Says what an error of a type unknown to the framework means to the user;
// nullopt for errors of other types. Layers above add their own error types
// this way, since the framework cannot name them.
using ErrorMessageSource = std::optional<std::string> (*)(const std::exception_ptr& error);

// Adds a source, asked for every error that is not an Exception. Adding the
// same source again changes nothing. Main thread only.
void add_error_message_source(ErrorMessageSource source);

// What the error box says for error: an Exception's own message, else what
// a source says of it, else a plain message that an unexpected error
// happened.
std::string error_message_of(const std::exception_ptr& error);

// Runs handler. An error that leaves it is shown in the error box; then
// run_event_handler returns normally.
void run_event_handler(const std::function<void()>& handler) noexcept;
