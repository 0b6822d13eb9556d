// TTimer as a timer of the message-only wakeup window: its WM_TIMER reaches
// every message loop of the thread, modal ones and message boxes' included.
#pragma once

#include <windows.h>

namespace vcl_win32 {

// The wakeup window's WM_TIMER. A timer already gone is ignored (a tick can
// still be queued after KillTimer).
void timer_ticked(UINT_PTR id);

}  // namespace vcl_win32
