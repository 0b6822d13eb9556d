/*
 * Windows runs the console handler on a thread of its own, so the handler only stores a signal
 * number and sets an event. Wait sleeps on that event and then reads the number through Requested.
 */
#include "platform/close_requests.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> noted{0};
HANDLE noted_event = nullptr;

// The console's control events, as the signals they stand for on POSIX.
BOOL WINAPI note_close_request(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: noted.store(SIGINT); break;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: noted.store(SIGTERM); break;
    default: return FALSE;
    }
    // Set after the number is stored, so that a woken Wait finds it.
    if (noted_event != nullptr) SetEvent(noted_event);
    return TRUE;
}

}  // namespace

TCloseRequests::TCloseRequests() {
    noted_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&note_close_request, TRUE);
}

TCloseRequests::~TCloseRequests() {
    SetConsoleCtrlHandler(&note_close_request, FALSE);
    if (noted_event != nullptr) CloseHandle(noted_event);
    noted_event = nullptr;
}

int TCloseRequests::Requested() {
    // The first request seen is kept: after SIGINT, a later SIGTERM changes noted but not the
    // answer.
    if (Noted == 0) Noted = noted.load();
    return Noted;
}

int TCloseRequests::Wait(std::chrono::milliseconds timeout) {
    if (Requested() != 0 || noted_event == nullptr) return Noted;
    // A request arriving just after the check above is not missed: the event stays set and ends
    // this wait at once.
    WaitForSingleObject(noted_event, static_cast<DWORD>(timeout.count()));
    return Requested();
}

int TCloseRequests::WaitHandle() const { return -1; }
