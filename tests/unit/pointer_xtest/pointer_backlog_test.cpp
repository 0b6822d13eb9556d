// Which X input events the window system backend drops when it has fallen
// behind on the pointer. The events are built here as libxcb hands them over
// (a server does not send stale ones on request); the whole program under a
// flood is the end-to-end test's (tests/e2e/flood).
#include "platform/x_pointer_backlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr int XInput = 131;  // the extension's code on this made-up server
constexpr std::uint16_t Press = 4, Release = 5, Motion = 6, Enter = 7, Leave = 8, FocusIn = 9;
constexpr unsigned Left = 1u << 1, Right = 1u << 3;

template <class T>
void put(std::vector<unsigned char>& event, std::size_t at, T value) {
    std::memcpy(event.data() + at, &value, sizeof value);
}

// An XInput 2 event: a device event (press, release, motion) with the
// buttons held before it, or another one (a crossing, a focus change).
std::vector<unsigned char> xi_event(std::uint16_t type, std::uint32_t serverTime, std::uint32_t detail = 0,
                                    unsigned buttonsBefore = 0, int opcode = XInput) {
    std::vector<unsigned char> event(88, 0);
    event[0] = 35;  // a generic event
    event[1] = static_cast<unsigned char>(opcode);
    put<std::uint32_t>(event, 4, (88 - 32) / 4 - 1);
    put<std::uint16_t>(event, 8, type);
    put<std::uint32_t>(event, 12, serverTime);
    put<std::uint32_t>(event, 16, detail);
    put<std::uint16_t>(event, 52, 1);  // one word of button mask
    put<std::uint32_t>(event, 84, buttonsBefore);
    return event;
}

// A core key press (type 2), which is never dropped.
std::vector<unsigned char> core_key(std::uint32_t serverTime) {
    std::vector<unsigned char> event(36, 0);
    event[0] = 2;
    put<std::uint32_t>(event, 4, serverTime);
    return event;
}

struct Step {
    std::vector<unsigned char> event;
    int takenAt;  // our clock, ms
    bool dropped;
};

struct BacklogCase {
    const char* name;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const BacklogCase& c) { return os << c.name; }

class PointerBacklogFakeEvents : public ::testing::TestWithParam<BacklogCase> {};

TEST_P(PointerBacklogFakeEvents, DropsStaleInputAndResumesConsistently) {
    TXPointerBacklog backlog = TXPointerBacklog::ForXInputOpcode(XInput);
    std::uint64_t dropped = 0;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        const TXPointerBacklog::Clock::time_point at{std::chrono::milliseconds(step.takenAt)};
        EXPECT_EQ(backlog.Drop(step.event.data(), at), step.dropped) << "step " << i;
        dropped += step.dropped ? 1 : 0;
    }
    EXPECT_EQ(backlog.Dropped(), dropped);
}

// Server times are those of a server whose clock runs 5000 ms behind ours.
INSTANTIATE_TEST_SUITE_P(Sequences, PointerBacklogFakeEvents,
                         ::testing::Values(BacklogCase{"fresh_input_passes",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Press, 1010, 1), 6012, false},
                                                        {xi_event(Release, 1020, 1, Left), 6150, false},
                                                        {xi_event(Enter, 1030), 6031, false}}},
                                           BacklogCase{"stale_input_is_dropped_until_fresh_again",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Motion, 1001), 6400, true},
                                                        {xi_event(Motion, 1200), 6400, true},
                                                        {xi_event(Motion, 1390), 6400, false},
                                                        {xi_event(Motion, 1400), 6401, false}}},
                                           BacklogCase{"a_quarter_second_late_still_passes",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Motion, 1001), 6251, false}}},
                                           // Left went down before the backlog; its release was dropped, so the
                                           // toolkit still holds it: input resumes only where the server shows
                                           // it held too, so that the release still to come reaches the toolkit.
                                           BacklogCase{"no_press_is_left_without_its_release",
                                                       {{xi_event(Press, 1000, 1), 6000, false},
                                                        {xi_event(Release, 1010, 1, Left), 6400, true},
                                                        {xi_event(Motion, 1395, 0, 0), 6400, true},
                                                        {xi_event(Press, 1396, 1, 0), 6400, true},
                                                        {xi_event(Motion, 1397, 0, Left), 6400, false},
                                                        {xi_event(Release, 1398, 1, Left), 6400, false},
                                                        {xi_event(Motion, 1399, 0, 0), 6400, false}}},
                                           BacklogCase{"buttons_beyond_three_do_not_count",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Press, 1001, 4), 6400, true},
                                                        {xi_event(Motion, 1395, 0, 1u << 4), 6400, false}}},
                                           BacklogCase{"right_held_through_the_backlog",
                                                       {{xi_event(Press, 1000, 3), 6000, false},
                                                        {xi_event(Motion, 1010, 0, Right), 6400, true},
                                                        {xi_event(Motion, 1395, 0, Right), 6400, false}}},
                                           BacklogCase{"crossings_go_with_the_backlog_and_do_not_end_it",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Enter, 1001), 6400, true},
                                                        {xi_event(Leave, 1399), 6400, true},
                                                        {xi_event(Motion, 1399), 6400, false}}},
                                           BacklogCase{"keys_focus_and_other_extensions_always_pass",
                                                       {{xi_event(Motion, 1000), 6000, false},
                                                        {xi_event(Motion, 1001), 6400, true},
                                                        {core_key(1002), 6400, false},
                                                        {xi_event(FocusIn, 1003), 6400, false},
                                                        {xi_event(Motion, 1004, 0, 0, XInput + 1), 6400, false},
                                                        {xi_event(Motion, 1005), 6400, true}}},
                                           // The first event may itself have waited: the least difference seen
                                           // later stands for the clocks' difference.
                                           BacklogCase{"a_first_event_that_waited_is_no_measure",
                                                       {{xi_event(Motion, 1000), 6300, false},
                                                        {xi_event(Motion, 1300), 6300, false},
                                                        {xi_event(Motion, 1301), 6700, true}}},
                                           BacklogCase{"server_time_wraps",
                                                       {{xi_event(Motion, 0xFFFFFF00u), 6000, false},
                                                        {xi_event(Motion, 0xFFFFFFF0u), 6240, false},
                                                        {xi_event(Motion, 0x00000010u), 6300, false},
                                                        {xi_event(Motion, 0x00000020u), 6700, true}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerBacklogFakeEvents, WithoutTheExtensionNothingIsDropped) {
    TXPointerBacklog backlog(nullptr);
    const auto stale = xi_event(Motion, 1000);
    EXPECT_FALSE(backlog.Drop(stale.data(), TXPointerBacklog::Clock::time_point{std::chrono::milliseconds(6000)}));
    EXPECT_FALSE(backlog.Drop(stale.data(), TXPointerBacklog::Clock::time_point{std::chrono::milliseconds(9000)}));
}

}  // namespace
