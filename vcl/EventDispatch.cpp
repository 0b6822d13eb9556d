/*
 * Turns an error that leaves a handler into a text for the error box. The framework's own
 * Exception is tried first, then the added sources in the order they came, then std::exception,
 * then a fixed sentence.
 */
#include "vcl/EventDispatch.h"

#include <algorithm>
#include <vector>

#include "vcl/MessageBoxes.h"
#include "vcl/SysUtils.h"

namespace {

std::vector<ErrorMessageSource>& sources() {
    static std::vector<ErrorMessageSource> list;
    return list;
}

}  // namespace

void add_error_message_source(ErrorMessageSource source) {
    if (std::find(sources().begin(), sources().end(), source) == sources().end()) sources().push_back(source);
}

std::string error_message_of(const std::exception_ptr& error) {
    // Rethrowing is how the type behind an exception_ptr is found; the empty catch lets other
    // types go on to the sources.
    try {
        std::rethrow_exception(error);
    } catch (const Exception& known) {
        return known.Message;
    } catch (...) {
    }
    for (ErrorMessageSource source : sources())
        if (std::optional<std::string> message = source(error)) return *message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& other) {
        return std::string("An unexpected error occurred: ") + other.what();
    } catch (...) {
    }
    return "An unexpected error occurred";
}

void run_event_handler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowErrorBox(error_message_of(std::current_exception()));
    }
}
