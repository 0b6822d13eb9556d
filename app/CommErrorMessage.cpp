/*
 * Turns a failed port operation into one sentence for a message box. The error's code picks a
 * phrase, which is joined to the system's error number; the exception and lost-port functions both
 * build on that sentence. Nothing is kept between calls.
 */
#include "app/CommErrorMessage.h"

#include "serial/BackgroundCommThread.h"

namespace {

// Null for a code outside the list, so the caller must test the result before it makes a string of
// it.
const char* failure_in_words(std::uint8_t kind) {
    switch (kind) {
    case ECommError::BaudRejected: return "the baud rate was refused";
    case ECommError::PortIsOpen: return "the port cannot be changed while it is open";
    case ECommError::NotOpen: return "the port is not open";
    case ECommError::OpenFailed: return "the port could not be opened";
    case ECommError::WriteFailed: return "writing to the port failed";
    case ECommError::ReadFailed: return "reading from the port failed";
    case ECommError::CloseFailed: return "closing the port failed";
    case ECommError::GetStateFailed: return "the port's line settings could not be read";
    case ECommError::SetStateFailed: return "the port's line settings could not be set";
    case ECommError::SetupQueuesFailed: return "the port's queues could not be set up";
    case ECommError::SetTimeoutsFailed: return "the port's time-outs could not be set";
    case ECommError::QueueStatusFailed: return "the port's status could not be read";
    default: return nullptr;
    }
}

}  // namespace

std::string comm_error_message(const ECommError& error) {
    const char* words = failure_in_words(error.Code);
    // An unlisted code still gives a usable text: 99 becomes "failure of kind 99".
    const std::string what = words != nullptr ? words : "failure of kind " + std::to_string(error.Code);
    return "Serial port error (system error " + std::to_string(error.SystemError) + "): " + what;
}

// An exception_ptr shows its type only when rethrown. It must not be null, which
// std::rethrow_exception does not allow.
std::optional<std::string> comm_error_message_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ECommError& comm) {
        return comm_error_message(comm);
    } catch (...) {
        return std::nullopt;
    }
}

std::string lost_port_message(const TReadingLoss& loss) {
    // Without a reason of its own, the loss is told by the error's whole sentence, system error
    // number included.
    const std::string reason = loss.Reason.empty() ? comm_error_message(loss.Error) : loss.Reason;
    return "Lost the comm port " + loss.Port + ": " + reason + ". Reading resumes when it is back.";
}
