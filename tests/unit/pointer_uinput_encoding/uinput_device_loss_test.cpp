// A pen held down when its device goes away: the reader, fed by a pty whose
// master is then closed, has the decoder let the button go, and the uinput
// backend's encoding carries the release to the virtual pointer. Written
// into a pipe instead of the device (this machine has no /dev/uinput); the
// guest tests read a real one back.
#include "app/PointerDecoder.h"
#include "platform/posix/pointer_backend.h"
#include "platform/posix/pointer_uinput_encoding.h"
#include "pty_pair.h"
#include "serial/BackgroundCommThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <linux/input.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> pipe_in{-1};

// The pointer layer's uinput step for each event, into the pipe.
void encode_into_pipe(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    write_uinput_frames(pipe_in.load(),
                        pointer_steps(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)));
}

struct Key {
    unsigned short code;
    std::int32_t value;
    bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Key& k) { return os << "{" << k.code << "," << k.value << "}"; }

// The button events that came through the pipe by `deadline`, once `count`.
std::vector<Key> keys_from(int fd, std::size_t count) {
    std::vector<Key> keys;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
        input_event e;
        if (::read(fd, &e, sizeof e) != static_cast<ssize_t>(sizeof e)) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        if (e.type == EV_KEY) keys.push_back({e.code, e.value});
    }
    return keys;
}

TEST(UinputEncodingIntoPipe_NotADevice, HeldButtonIsLetGoWhenTheDeviceGoes) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    pipe_in.store(fds[1]);
    {
        TPointerDecoder decoder;
        decoder.ScaleFactor = 1;
        decoder.SetMouseEventFunction(&encode_into_pipe);
        PtyPair pty;
        TBackgroundCommThread reader(decoder, [](const std::string&) {});
        reader.Reconfigure(115200, pty.SlavePath());
        reader.StartReading();
        ASSERT_EQ(pty.Read(1), Bytes{0x0D});
        pty.Write({0x60, 0x00, 0x00});
        EXPECT_EQ(keys_from(fds[0], 1), (std::vector<Key>{{BTN_LEFT, 1}}));
        pty.CloseMaster();
        ASSERT_TRUE(reader.WaitFor(10s)) << "the reader's thread did not end";
        EXPECT_EQ(keys_from(fds[0], 1), (std::vector<Key>{{BTN_LEFT, 0}}));
        TThread::RemoveQueuedEvents(&reader);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
