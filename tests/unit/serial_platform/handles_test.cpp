// CloseHandle and the kinds of handle it serves.
#include "open_device.h"
#include "platform/posix/handles.h"

#include <set>

namespace {

// A kind of handle of the tests' own, as another part of the layer adds one.
std::set<HANDLE> test_handles;
int closed_by_test_kind = 0;
// The lookup compares pointer values only and never follows them, so it can be asked about null,
// INVALID_HANDLE_VALUE or an address long gone.
bool owns_test_handle(HANDLE h) { return test_handles.count(h) != 0; }
BOOL close_test_handle(HANDLE h) {
    // Erasing the handle ends the ownership, so a second close of the same address no longer
    // reaches this function.
    test_handles.erase(h);
    ++closed_by_test_kind;
    return TRUE;
}
// Runs during static initialisation, before any test body; the result is kept so that the dispatch
// test can assert it.
const bool registered = register_handle_kind({"test kind", &owns_test_handle, &close_test_handle});

TEST(CloseHandle, RefusesHandlesNobodyGaveOut) {
    int unknown = 0;
    for (HANDLE h : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(&unknown)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(CloseHandle, DispatchesToTheKindThatOwnsTheHandle) {
    ASSERT_TRUE(registered);
    int object = 0;
    test_handles.insert(&object);
    // The counter is shared by the whole binary, and other tests close handles of this kind too,
    // so it starts again from zero here.
    closed_by_test_kind = 0;
    EXPECT_TRUE(CloseHandle(&object));
    EXPECT_EQ(closed_by_test_kind, 1);
    EXPECT_FALSE(CloseHandle(&object));
    EXPECT_EQ(closed_by_test_kind, 1);
}

TEST(CloseHandle, SerialCallsRefuseAHandleOfAnotherKind) {
    int object = 0;
    test_handles.insert(&object);
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
    DWORD count = 0;
    char byte = 0;
    SetLastError(0);
    EXPECT_FALSE(GetCommState(&object, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetCommTimeouts(&object, &timeouts));
    EXPECT_FALSE(ReadFile(&object, &byte, 1, &count, nullptr));
    EXPECT_FALSE(WriteFile(&object, &byte, 1, &count, nullptr));
    EXPECT_FALSE(ClearCommError(&object, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Takes the local's address out of the shared set before the object dies; left in, a later
    // test's local at the same address would count as owned.
    EXPECT_TRUE(CloseHandle(&object));
}

TEST_F(OpenDevice, ClosingTwiceFailsTheSecondTime) {
    ASSERT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD count = 0;
    EXPECT_FALSE(ClearCommError(handle, nullptr, nullptr));
    EXPECT_FALSE(WriteFile(handle, "\r", 1, &count, nullptr));
    // TearDown closes whatever is not INVALID_HANDLE_VALUE and expects success, so a handle closed
    // by the test must be marked as gone.
    handle = INVALID_HANDLE_VALUE;
}

// A caller that closes the device after a failure still reads that failure.
TEST_F(OpenDevice, SuccessfulCloseKeepsTheLastError) {
    SetLastError(ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    handle = INVALID_HANDLE_VALUE;
}

}  // namespace
