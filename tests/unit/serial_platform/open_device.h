// A pty opened through the platform layer as the program opens a port.
#pragma once

#include "platform/platform.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

inline HANDLE open_port(const std::string& name, DWORD share = 0) {
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The pty's slave, opened, raw at 115200 8N1, with the given time-outs.
class OpenDevice : public ::testing::Test {
protected:
    void SetUp() override {
        handle = open_port(pty.SlavePath());
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
        DCB dcb{};
        ASSERT_TRUE(GetCommState(handle, &dcb)) << GetLastError();
        dcb.BaudRate = 115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        ASSERT_TRUE(SetCommState(handle, &dcb)) << GetLastError();
    }
    void TearDown() override {
        if (handle != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(handle));
        }
    }
    void SetTimeouts(COMMTIMEOUTS timeouts) { ASSERT_TRUE(SetCommTimeouts(handle, &timeouts)); }

    PtyPair pty;
    HANDLE handle = INVALID_HANDLE_VALUE;
};
