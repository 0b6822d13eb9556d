// The process entry: one copy at a time, the main window, the message loop.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/MainForm.h"
#include "app/PointerNotice.h"
#include "platform/debug_log.h"
#include "platform/platform.h"
#include "platform/pointer_status.h"
#include "platform/standard_streams.h"
#include "resources/Pictures.h"
#include "vcl/Application.h"
#include "vcl/EventDispatch.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TThread.h"

namespace {

// Once the window is up: a desktop where injected events go nowhere makes
// the whole program useless, so say so and how to mend it. The program goes
// on, since the device may still be tried.
void tell_if_pointer_cannot_move() {
    TThread::Queue(nullptr, [] {
        if (std::optional<std::string> text = pointer_problem_message(pointer_injection_status())) ShowMessage(*text);
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    keep_standard_streams_open();
    debug_log::start("penrelay");
    HANDLE guard = CreateMutexA(nullptr, TRUE, "zorvane");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (guard != nullptr) CloseHandle(guard);
        Beep(1000, 1000);
        return 0;
    }

    // A guard that could not be made at all leaves the program unguarded.
    std::optional<TApplication> started;
    try {
        started.emplace(argc, argv);
    } catch (const Exception& error) {
        // No window system to show anything in (no display): the terminal
        // is all there is.
        std::fprintf(stderr, "penrelay: %s\n", error.Message.c_str());
        ReleaseMutex(guard);
        CloseHandle(guard);
        return 1;
    }
    TApplication& application = *started;
    try {
        Application->Initialize();
        Application->SetIcon(program_icon());
        Application->CreateForm(MainForm);
        tell_if_pointer_cannot_move();
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        ShowErrorBox(error_message_of(std::current_exception()));
    }
    ReleaseMutex(guard);
    CloseHandle(guard);

    // Only now, with the guard released, does the main window go: it stops
    // the reader, closes the port and writes the settings file.
    application.DestroyComponents();
    return 0;
}
