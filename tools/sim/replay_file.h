// Files of the bytes a device sends: a file to replay, read whole before
// the line is opened so that an unreadable file is reported before anything
// starts, and a figure written to a file instead of a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Throws SimError naming the file when it cannot be read or is too large.
std::vector<std::uint8_t> read_replay_file(const std::string& path);

// Writes the bytes to path ("-": standard output), replacing what it held.
// Throws SimError naming the file when it cannot be written, and then leaves
// no part of it.
void write_replay_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
