// Messages for failed COM and Imaging Component calls.
#pragma once

#include <windows.h>

#include <string>

namespace vcl_win32 {

// "<what> (<reason>, 0x<code>)": the reason from the Imaging Component's
// codes we meet, else the system's own text for the code.
std::string com_error_text(const std::string& what, HRESULT code);

}  // namespace vcl_win32
