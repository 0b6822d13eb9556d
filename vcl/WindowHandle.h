// The window system's handle of a form's window, for the calls that take an
// owner window (ShellExecuteA).
#pragma once

#include "platform/platform.h"

class TForm;

HWND window_handle(const TForm& form);
