// The bytes of a file to replay, read whole before the line is opened so
// that an unreadable file is reported before anything starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Throws SimError naming the file when it cannot be read or is too large.
std::vector<std::uint8_t> read_replay_file(const std::string& path);
