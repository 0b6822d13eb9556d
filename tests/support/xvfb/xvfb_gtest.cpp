/*
 * Shares one server through a function-local static: its constructor starts the server on the
 * first call, and its destructor stops it at program exit.
 */
#include "xvfb_gtest.h"

namespace {

struct SharedServer {
    XvfbServer server;
    bool started = false;
    SharedServer() { started = server.start(); }
};

}  // namespace

const XvfbServer* shared_xvfb_server(std::string& why) {
    static SharedServer shared;
    if (shared.started) return &shared.server;
    why = shared.server.error();
    return nullptr;
}

void XvfbTest::SetUp() {
    // The skip returns from SetUp, leaving `server_` null, so display() must not be called.
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    std::string why;
    server_ = shared_xvfb_server(why);
    ASSERT_NE(server_, nullptr) << "Xvfb is installed but does not start: " << why;
}
