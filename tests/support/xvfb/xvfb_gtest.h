// One private Xvfb server per GoogleTest program: started by the first test
// that needs it and stopped when the program ends. A test that needs an X
// server derives its fixture from XvfbTest; without Xvfb installed it is
// skipped (and says so), and a server that is installed but does not start
// fails it.
//
//     class MyTest : public XvfbTest {
//         void SetUp() override {
//             XvfbTest::SetUp();
//             if (IsSkipped() || HasFatalFailure()) return;
//             ...  display() is the DISPLAY value
//         }
//     };
#pragma once

#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <string>

// The program's server, or null when it cannot run; `why` then says why.
// Started once: a server that failed to start is not tried again.
const XvfbServer* shared_xvfb_server(std::string& why);

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override;
    const std::string& display() const { return server_->display(); }

private:
    const XvfbServer* server_ = nullptr;
};
