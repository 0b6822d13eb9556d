// The message loop, for the main loop and for each modal showing: messages
// for a form go through IsDialogMessage, which gives the form the keyboard
// of a dialog (Tab, Enter, Esc, mnemonics).
#pragma once

#include <functional>

namespace vcl_win32 {

// Runs until done() holds after a message, or until WM_QUIT (which is
// posted again for the loops outside).
void run_messages_until(const std::function<bool()>& done);

// The desktop ends the session (WM_ENDSESSION with TRUE; the query before
// it may still be cancelled and changes nothing): the program ends the
// normal way at once, its settings written, and this does not return.
void session_ending();

}  // namespace vcl_win32
