// The port is opened at the stored baud rate, raw 8N1, and held for the
// program alone, whatever rate the settings file names (also one that the
// settings dialog does not offer).
#include "e2e_test.h"

#include <ostream>
#include <termios.h>

namespace {

struct StoredRate {
    const char* text;
    std::uint32_t rate;
};

std::ostream& operator<<(std::ostream& os, const StoredRate& r) { return os << r.text; }

class LineTest : public PenrelayTest, public ::testing::WithParamInterface<StoredRate> {};

TEST_P(LineTest, ThePortIsOpenedRawAtTheStoredRateAndHeld) {
    session().write_settings(settings_for("3", GetParam().text));
    ChildProcess& program = session().start();
    // The carriage return comes once the line is set up; the fixture's own
    // slave descriptor shows the line's settings until it is let go.
    ASSERT_EQ(session().device().Read(1, std::chrono::seconds(30)), (Bytes{0x0D})) << "no carriage return came";
    EXPECT_EQ(session().device().LineRate(), GetParam().rate);
    termios line{};
    ASSERT_EQ(::tcgetattr(session().device().SlaveFd(), &line), 0);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << "not raw";
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8)) << "not 8N1";
    EXPECT_TRUE(session().device().SlaveHeld()) << "the port is not held for the program alone";
    session().device().ReleaseSlave();
    XWindowInfo window;
    EXPECT_TRUE(session().window_shown(program, window, MainWindowType));
}

INSTANTIATE_TEST_SUITE_P(Rates, LineTest,
                         ::testing::Values(StoredRate{"1200", 1200}, StoredRate{"38400", 38400},
                                           StoredRate{"115200", 115200}),
                         [](const auto& info) { return std::string("Baud") + info.param.text; });

}  // namespace
