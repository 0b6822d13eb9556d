// The bound on the lines about bytes per read: the first five one by one,
// then at most a summary a second, which adds up everything since the last
// line; the rest at the end. Times are given, not waited for.
#include "platform/transfer_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = TransferTally::Clock;

struct Transfer {
    std::chrono::milliseconds at;  // since the first
    std::uint64_t bytes;
};

struct TallyCase {
    const char* name;
    std::vector<Transfer> transfers;
    // The lines in order, the one of rest() last when there is one.
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& os, const TallyCase& c) { return os << c.name; }

std::vector<Transfer> every(std::chrono::milliseconds step, int count, std::uint64_t bytes,
                            std::chrono::milliseconds from = 0ms) {
    std::vector<Transfer> transfers;
    for (int i = 0; i < count; ++i) transfers.push_back({from + step * i, bytes});
    return transfers;
}

std::vector<Transfer> joined(std::vector<Transfer> a, const std::vector<Transfer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TransferTallyLines : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TransferTallyLines, AreTheFirstFewThenOneSummaryASecond) {
    TransferTally tally("read", "read", "reads", "from /dev/ttyUSB0");
    const Clock::time_point start = Clock::now();
    std::vector<std::string> lines;
    for (const Transfer& t : GetParam().transfers)
        if (std::string line = tally.count(t.bytes, start + t.at); !line.empty()) lines.push_back(line);
    if (std::string rest = tally.rest(); !rest.empty()) lines.push_back(rest);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(tally.rest(), "") << "the rest is said once";
}

const std::string One = "read 3 bytes from /dev/ttyUSB0";
const std::string Fifth = "read 3 bytes from /dev/ttyUSB0; from now on at most one line a second";

INSTANTIATE_TEST_SUITE_P(
    Streams, TransferTallyLines,
    ::testing::Values(
        TallyCase{"none", {}, {}}, TallyCase{"fewer_than_five", every(5ms, 3, 3), {One, One, One}},
        TallyCase{"one_byte_and_none",
                  {{0ms, 1}, {5ms, 0}},
                  {"read 1 byte from /dev/ttyUSB0", "read 0 bytes from /dev/ttyUSB0"}},
        TallyCase{"five", every(5ms, 5, 3), {One, One, One, One, Fifth}},
        // At the full rate of 115200 baud a 5 ms poll reads 57 or 58 bytes:
        // 200 reads a second, two seconds of them.
        TallyCase{"full_rate_two_seconds",
                  joined(every(5ms, 5, 3), every(5ms, 401, 57, 25ms)),
                  {One, One, One, One, Fifth, "read 11400 bytes from /dev/ttyUSB0 in 200 reads in the last second",
                   "read 11400 bytes from /dev/ttyUSB0 in 200 reads in the last second",
                   "read 57 bytes from /dev/ttyUSB0 in 1 read since the last line"}},
        // A pause: the summary after it says how long it covers.
        TallyCase{"after_a_pause",
                  joined(every(5ms, 5, 3), {{30ms, 6}, {3500ms, 9}}),
                  {One, One, One, One, Fifth, "read 15 bytes from /dev/ttyUSB0 in 2 reads in the last 3 s"}},
        TallyCase{"rest_only",
                  joined(every(5ms, 5, 3), {{30ms, 6}, {40ms, 9}}),
                  {One, One, One, One, Fifth, "read 15 bytes from /dev/ttyUSB0 in 2 reads since the last line"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
