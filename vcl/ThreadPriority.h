// Scheduling priority of the calling thread.
#pragma once

// Asks for a Win32 THREAD_PRIORITY_* level for the calling thread. On Linux
// the levels become nice values (HIGHEST is -10); raising the priority needs
// the right to, and without it the thread stays where it is. True if granted.
bool set_current_thread_priority(int level);
