// A failure that ends the simulator with a message and status 1.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

struct SimError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "what: reason" with the reason that errno gives.
inline SimError sim_error_from_errno(const std::string& what, int error = errno) {
    return SimError(what + ": " + std::strerror(error));
}
