// A port name written as Device Manager shows it, in any letter case, opens
// whatever its number: from COM10 on penrelay.exe opens it in the device
// namespace itself. The file keeps the spelling it was written in.
#include "penrelay_exe_test.h"

#include <cctype>

namespace {

using PortWrittenPlainly = PenrelayExeTest;

TEST_F(PortWrittenPlainly, OpensInSmallLettersAndIsWrittenBackAsItWas) {
    std::string port = port_name(device());
    ASSERT_EQ(port.rfind("\\\\", 0), std::string::npos) << "listed in the device namespace: " << port;
    for (char& c : port) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    program.write_settings("[config]\r\nPort=" + port + "\r\n");
    std::string window;
    ASSERT_TRUE(start_shown(program, window)) << "the port " << port << " did not open";
    EXPECT_TRUE(packets_move_pointer(device(), {{0, 0}, {2, 1}}, {300, 800}, {2, 1}));
    ASSERT_TRUE(type_keys(window, {"alt+F4"}));
    ASSERT_TRUE(ends_with_status_zero(program));
    EXPECT_EQ(config_values(program.read_settings().value_or(""))["Port"], port);
}

}  // namespace
