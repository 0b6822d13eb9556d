// Beep must come back by itself, sound or no sound: a second copy of the
// program beeps and ends, and must never hang on a missing sound card.
#include "child.h"
#include "platform/platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The child's Beep result, or -1 if it had not returned by the deadline (far
// beyond any tone length: this catches a hang, it measures nothing).
int beep_in_child(DWORD frequency, DWORD duration, const char* alsaConfig = nullptr) {
    pid_t pid = start_child([=] {
        if (alsaConfig) ::setenv("ALSA_CONFIG_PATH", alsaConfig, 1);
        SetLastError(ERROR_SUCCESS);
        BOOL ok = Beep(frequency, duration);
        if (ok) return 1;
        return GetLastError() == ERROR_SUCCESS ? 2 : 0;  // a failure must say why
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(Beep, ReturnsWhetherOrNotThereIsSound) {
    int r = beep_in_child(1000, 200);
    EXPECT_NE(r, -1) << "Beep did not return";
    EXPECT_NE(r, 2) << "Beep failed without an error";
    EXPECT_TRUE(r == 0 || r == 1) << r;
}

// ALSA's own null device takes the tone without a sound card.
TEST(Beep, PlaysToAlsaNullDeviceAndReturns) {
    TempFolder folder;
    const std::string config = folder.file("asound.conf");
    write_text_file(config, "pcm.!default { type null }\n");
    EXPECT_EQ(beep_in_child(1000, 200, config.c_str()), 1);
}

TEST(Beep, InaudibleFrequenciesAreRefused) {
    EXPECT_FALSE(Beep(36, 10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Beep(32768, 10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
