// What a serial port failure means to the user, for the error box of an
// event handler that the failure left.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "serial/CommPort.h"

// "Serial port error (system error M): <what failed, in words>".
std::string comm_error_message(const ECommError& error);

// The same for an ECommError; nullopt for any other error. An
// ErrorMessageSource of the event dispatch.
std::optional<std::string> comm_error_message_of(const std::exception_ptr& error);

struct TReadingLoss;

// "Lost the comm port <port>: <the system's reason>. Reading resumes when it
// is back."
std::string lost_port_message(const TReadingLoss& loss);
