// What the user reads when a serial failure leaves an event handler, and
// when the pointer cannot be moved on this desktop.
#include "app/CommErrorMessage.h"
#include "app/PointerNotice.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Compares whole message texts, so a change of one word, full stop or blank line in them fails a
// case. The serial cases build their error through comm_error, which sets the thread's last error
// just before it constructs the ECommError; the code is not passed along, so any call put between
// the two could replace it. The pointer cases fill a PointerInjectionStatus by hand and need no
// desktop.
ECommError comm_error(ECommError::ErrorKind kind, DWORD systemError) {
    SetLastError(systemError);
    return ECommError(kind);
}

struct CommCase {
    ECommError::ErrorKind kind;
    DWORD systemError;
    const char* message;
};

class CommErrorMessage : public ::testing::TestWithParam<CommCase> {};

}  // namespace

TEST_P(CommErrorMessage, NamesTheFailureInWords) {
    EXPECT_EQ(comm_error_message(comm_error(GetParam().kind, GetParam().systemError)), GetParam().message);
}

// The last row casts 99 to the enum to reach the fallback, which prints the number instead of a
// phrase. The name generator prints the numeric kind, so CloseFailed, which is 11, runs as Kind11;
// a second row with the same kind would repeat a test name, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CommErrorMessage,
    ::testing::Values(
        CommCase{ECommError::CloseFailed, 5, "Serial port error (system error 5): closing the port failed"},
        CommCase{ECommError::OpenFailed, 2, "Serial port error (system error 2): the port could not be opened"},
        CommCase{ECommError::BaudRejected, 87, "Serial port error (system error 87): the baud rate was refused"},
        CommCase{ECommError::ReadFailed, 1167, "Serial port error (system error 1167): reading from the port failed"},
        CommCase{static_cast<ECommError::ErrorKind>(99), 0, "Serial port error (system error 0): failure of kind 99"}),
    [](const ::testing::TestParamInfo<CommCase>& info) { return "Kind" + std::to_string(info.param.kind); });

// The exception's type decides: a runtime_error gives nullopt, not a general text.
TEST(CommErrorMessageOf, AnswersForSerialFailuresOnly) {
    EXPECT_EQ(comm_error_message_of(std::make_exception_ptr(comm_error(ECommError::WriteFailed, 5))),
              "Serial port error (system error 5): writing to the port failed");
    EXPECT_EQ(comm_error_message_of(std::make_exception_ptr(std::runtime_error("other"))), std::nullopt);
}

TEST(PointerProblemMessage, NoneWhenThePointerMoves) {
    EXPECT_EQ(pointer_problem_message({true, "xtest", {}, {}}), std::nullopt);
}

TEST(PointerProblemMessage, NamesTheProblemAndTheRemedy) {
    const PointerInjectionStatus status{false,
                                        {},
                                        "no X display is open, and /dev/uinput is missing",
                                        "Run Penrelay in an X session. Or: load the uinput module."};
    // The problem text carries no full stop and the message adds one; the remedy brings its own.
    EXPECT_EQ(pointer_problem_message(status),
              "Penrelay cannot move the pointer on this desktop: no X display is open, and /dev/uinput is "
              "missing.\n\nThe device's strokes and buttons are received but have no effect.\n\n"
              "Run Penrelay in an X session. Or: load the uinput module.");
}

// The flag is true here as well, so it is the filled problem text that brings a message, with the
// "part of this desktop only" wording.
TEST(PointerProblemMessage, SaysWhatAWorkingPointerCannotReachAndTheStep) {
    const PointerInjectionStatus status{true, "xtest", "XTest reaches only the windows of X programs",
                                        "Give this user access to /dev/uinput in one step."};
    EXPECT_EQ(pointer_problem_message(status),
              "Penrelay moves the pointer over part of this desktop only: XTest reaches only the windows of X "
              "programs.\n\nGive this user access to /dev/uinput in one step.");
}
