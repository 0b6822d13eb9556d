// The read and write time-outs: which rule ends a call, and a timed-out call
// succeeding with what it moved. Times are checked loosely: a lower bound
// where a rule must wait, a generous upper bound where it must not.
#include "open_device.h"
#include "wine_behaviour.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One read and the window its duration must fall in: at least minMs and less than maxMs. The
// time-outs are in Win32's order: read interval, read multiplier, read constant, then the two for
// writing.
struct ReadCase {
    const char* name;
    COMMTIMEOUTS timeouts;
    std::size_t before;  // bytes waiting when the read starts
    std::size_t later;   // bytes written 300 ms into the read
    DWORD count;
    DWORD expected;
    int minMs;
    int maxMs;
    // Where Wine ends the read by another rule: its times, and why.
    const char* wineRule = nullptr;
    int wineMinMs = 0;
    int wineMaxMs = 0;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadTimeouts : public OpenDevice, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTimeouts, EndTheReadByTheirRule) {
    const ReadCase& c = GetParam();
    SetTimeouts(c.timeouts);
    pty.Write(Bytes(c.before, 0x41));
    std::thread writer;
    // Without later bytes no thread is started, which is why the join below asks joinable() first.
    if (c.later > 0) {
        writer = std::thread([&] {
            std::this_thread::sleep_for(milliseconds(300));
            pty.Write(Bytes(c.later, 0x42));
        });
    }
    // One byte more than asked for, so that buffer[got] exists even after a full read and still
    // holds 0xEE unless the read overran.
    Bytes buffer(c.count + 1, 0xEE);
    // A value no case expects, so a read that leaves the count unset fails.
    DWORD got = 12345;
    const auto start = Clock::now();
    const BOOL ok = ReadFile(handle, buffer.data(), c.count, &got, nullptr);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    // Must come before the thread object goes out of scope: destroying a joinable std::thread ends
    // the process.
    if (writer.joinable()) writer.join();

    EXPECT_TRUE(ok) << GetLastError();
    EXPECT_EQ(got, c.expected);
    if (c.wineRule != nullptr && wine_differs(c.wineRule)) {
        EXPECT_GE(took, c.wineMinMs);
        EXPECT_LT(took, c.wineMaxMs);
    } else {
        EXPECT_GE(took, c.minMs);
        EXPECT_LT(took, c.maxMs);
    }
    EXPECT_EQ(buffer[got], 0xEE) << "wrote past the bytes read";
}

constexpr DWORD M = MAXDWORD;
constexpr const char* WineWaitsForTheTotal =
    "with ReadIntervalTimeout and ReadTotalTimeoutMultiplier both MAXDWORD, Wine does not return with the "
    "first bytes: it waits for ReadTotalTimeoutConstant";

// Waits meant to last 300 ms are checked from 250 ms. The multiplier counts bytes asked for: 100
// ms times 3 gives 300 ms although none arrive. With M as interval and multiplier, the first bytes
// end the read: two bytes sent at 300 ms must return well before the 4000 ms constant, whereas
// Wine is expected to take at least 3900 ms.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadTimeouts,
    ::testing::Values(
        ReadCase{"no_timeouts_wait_for_every_byte", {0, 0, 0, 0, 0}, 1, 2, 3, 3, 250, 5000},
        ReadCase{"enough_bytes_end_the_read_before_the_total", {0, 0, 4000, 0, 0}, 5, 0, 5, 5, 0, 3000},
        ReadCase{"interval_ends_the_read_when_the_line_goes_quiet", {15, 0, 4000, 0, 0}, 3, 0, 10, 3, 0, 3000},
        ReadCase{"total_constant_with_nothing", {0, 0, 300, 0, 0}, 0, 0, 5, 0, 250, 5000},
        ReadCase{"total_ends_a_partial_read", {0, 0, 300, 0, 0}, 2, 0, 5, 2, 250, 5000},
        ReadCase{"total_counts_each_byte_asked_for", {0, 100, 0, 0, 0}, 0, 0, 3, 0, 250, 5000},
        ReadCase{"maxdword_interval_takes_what_waits", {M, 0, 0, 0, 0}, 3, 0, 10, 3, 0, 3000},
        ReadCase{"maxdword_interval_with_nothing_waiting", {M, 0, 0, 0, 0}, 0, 0, 10, 0, 0, 3000},
        ReadCase{
            "first_bytes_end_the_wait", {M, M, 4000, 0, 0}, 0, 2, 10, 2, 250, 3500, WineWaitsForTheTotal, 3900, 8000},
        ReadCase{"first_bytes_waiting_return_at_once",
                 {M, M, 4000, 0, 0},
                 3,
                 0,
                 10,
                 3,
                 0,
                 3000,
                 WineWaitsForTheTotal,
                 3900,
                 8000},
        ReadCase{"first_bytes_that_never_come", {M, M, 300, 0, 0}, 0, 0, 10, 0, 250, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

// All-zero time-outs set no limit, so a call that waited for a byte here would hang instead of
// failing. The last check allows 50 ms for a stray byte to show up at the other end.
TEST_F(OpenDevice, ZeroByteReadAndWriteReturnAtOnce) {
    SetTimeouts({0, 0, 0, 0, 0});
    DWORD count = 99;
    EXPECT_TRUE(ReadFile(handle, nullptr, 0, &count, nullptr));
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_TRUE(WriteFile(handle, "", 0, &count, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(pty.ReadFor(milliseconds(50)).empty());
}

}  // namespace
