// Line settings: raw binary 8N1 over whatever the driver had, and the rates
// the line takes or refuses.
#include "open_device.h"
#include "wine_behaviour.h"

namespace {

TEST_F(OpenDevice, EveryByteValuePassesUnchangedBothWaysWithoutEcho) {
    // For 256 bytes the total limit is 1 * 256 + 1000 = 1256 ms each way; a read also ends once 15
    // ms pass between two bytes.
    SetTimeouts({15, 1, 1000, 1, 1000});
    Bytes all(256);
    // The values include CR, LF, XON, XOFF and the control characters that a line not in raw mode
    // would translate, act on or swallow.
    for (int i = 0; i < 256; ++i) all[std::size_t(i)] = std::uint8_t(i);

    pty.Write(all);
    Bytes got(256);
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(handle, got.data(), 256, &count, nullptr));
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(got, all);
    EXPECT_TRUE(pty.ReadFor(std::chrono::milliseconds(50)).empty()) << "echoed";

    ASSERT_TRUE(WriteFile(handle, all.data(), 256, &count, nullptr));
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(pty.Read(256), all);
}

struct RateCase {
    DWORD rate;
    bool accepted;
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << c.rate; }

// OpenDevice already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Rate : public OpenDevice, public ::testing::WithParamInterface<RateCase> {};

// A rate is set exactly or refused with the line left as it was; it is never
// rounded to a neighbour.
TEST_P(Rate, IsSetExactlyOrRefused) {
    DCB dcb{};
    ASSERT_TRUE(GetCommState(handle, &dcb));
    dcb.BaudRate = GetParam().rate;
    SetLastError(0);
    const BOOL set = SetCommState(handle, &dcb);
    // Taken before the next GetCommState, which may set the last error itself.
    const DWORD error = GetLastError();
    DCB now{};
    ASSERT_TRUE(GetCommState(handle, &now));
    // The accepted flag is tested first, so wine_differs is asked only about rates that should be
    // refused.
    if (!GetParam().accepted &&
        wine_differs("Wine takes every rate: 0 reads back as 0, one that Linux cannot set as 38400")) {
        EXPECT_TRUE(set);
        EXPECT_EQ(now.BaudRate, GetParam().rate == 0 ? 0u : 38400u);
        return;
    }
    EXPECT_EQ(set, GetParam().accepted ? TRUE : FALSE);
    if (GetParam().accepted) {
        EXPECT_EQ(now.BaudRate, GetParam().rate);
    } else {
        EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
        // 115200 is the rate SetUp left, so a refused 115201 must not have changed the line.
        EXPECT_EQ(now.BaudRate, 115200u);
    }
}

// 115201 and 4000001 lie one above accepted rates and would expose rounding; 0 and 0xFFFFFFFF are
// the ends of the DWORD range.
INSTANTIATE_TEST_SUITE_P(Rates, Rate,
                         ::testing::Values(RateCase{1200, true}, RateCase{9600, true}, RateCase{57600, true},
                                           RateCase{115200, true}, RateCase{230400, true}, RateCase{921600, true},
                                           RateCase{4000000, true}, RateCase{0, false}, RateCase{12345, false},
                                           RateCase{115201, false}, RateCase{4000001, false},
                                           RateCase{0xFFFFFFFFu, false}));

}  // namespace
