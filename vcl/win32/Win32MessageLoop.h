// The message loop, for the main loop and for each modal showing: messages
// for a form go through IsDialogMessage, which gives the form the keyboard
// of a dialog (Tab, Enter, Esc, mnemonics).
#pragma once

#include <functional>

namespace vcl_win32 {

// Runs until done() holds after a message, or until WM_QUIT (which is
// posted again for the loops outside).
void run_messages_until(const std::function<bool()>& done);

// The desktop ends the session: the program is asked to end, and the
// messages run until it has (its settings are written before Windows goes
// on).
void session_ending();

}  // namespace vcl_win32
