// The timer of the message loop, for every backend: it ticks while it is
// switched on, from the main thread's message loop, and a timer switched
// off from its own tick ticks no more.
#include <gtest/gtest.h>

#include "vcl/Application.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace {

const TFormLayout& plain_layout() {
    static const TFormLayout layout{.Name = "Plain",
                                    .Caption = "Timer test",
                                    .ClientWidth = 120,
                                    .ClientHeight = 80,
                                    .Font = {.Name = "MS Sans Serif", .Height = 11}};
    return layout;
}

class TimerForm : public TForm {
public:
    TimerForm() : TForm(plain_layout()) {}
};

TimerForm* Window = nullptr;

TEST(Timer, TicksWhileSwitchedOnAndNotAfter) {
    Application->CreateForm(Window);
    auto* timer = new TTimer(Window);
    auto* guard = new TTimer(Window);
    int ticks = 0;
    bool tickedAfterOff = false;
    timer->Interval = 5;
    timer->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, timer);
        if (ticks == 3) tickedAfterOff = true;
        if (++ticks == 3) {
            timer->Enabled = false;
            // Give a tick that is already on its way the time to come.
            guard->Enabled = true;
        }
    };
    guard->Interval = 200;
    guard->OnTimer = [](TObject*) { Application->Terminate(); };
    // A timer that never ticks must not hang the test.
    auto* backstop = new TTimer(Window);
    backstop->Interval = 30000;
    backstop->OnTimer = [](TObject*) {
        ADD_FAILURE() << "the timer did not tick three times";
        Application->Terminate();
    };
    backstop->Enabled = true;
    timer->Enabled = true;
    Application->Run();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(tickedAfterOff);
    Application->DestroyComponents();
}

}  // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
