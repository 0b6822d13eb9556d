// What the reader tests share: packets whose order shows in the events, the
// two messages, and a reader on a recording decoder.
#pragma once

#include "pty_pair.h"
#include "recording.h"
#include "serial/BackgroundCommThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

inline const std::string InUse = "Error opening comm port. Port already in use?";
inline const std::string Failed = "Error opening comm port.";

// Packet n moves right by n (1..63), so order is visible in the events.
inline Bytes packets(int first, int count) {
    Bytes bytes;
    for (int n = first; n < first + count; ++n) {
        bytes.insert(bytes.end(), {0x40, std::uint8_t(n & 0x3F), 0x00});
    }
    return bytes;
}

inline std::vector<std::int32_t> movements(const std::vector<RecordedEvent>& events) {
    std::vector<std::int32_t> dx;
    for (const auto& e : events) dx.push_back(e.dx);
    return dx;
}

inline std::vector<std::int32_t> counting(int first, int count) {
    std::vector<std::int32_t> dx;
    for (int n = first; n < first + count; ++n) dx.push_back(n);
    return dx;
}

inline std::filesystem::path plain_file() {
    return std::filesystem::temp_directory_path() / ("penrelay-reader-" + std::to_string(::getpid()));
}

class Reader : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(plain_file()); }

    // The messages are shown on the caller's thread, as in the program.
    void Show(const std::string& text) { messages.push_back(text); }

    // Starts reading from pty, checking the carriage return arrived.
    void StartOn(PtyPair& on, std::uint32_t baud = 115200) {
        reader.Reconfigure(baud, on.SlavePath());
        reader.StartReading();
        ASSERT_EQ(on.Read(1), Bytes{0x0D});
        ASSERT_TRUE(messages.empty()) << messages.front();
    }

    RecordingDecoder decoder;
    std::vector<std::string> messages;
    PtyPair pty;
    TBackgroundCommThread reader{decoder, [this](const std::string& text) { Show(text); }};
};
