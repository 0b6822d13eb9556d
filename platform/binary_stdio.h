// Standard input and output as plain bytes. The Windows C runtime opens them
// in text mode (CR LF <-> LF, Ctrl-Z ends input); elsewhere there is nothing
// to switch. Not part of the Win32 subset.
#pragma once

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

// False, with errno set, when the stream cannot be switched.
inline bool set_binary_mode(std::FILE* stream) { return _setmode(_fileno(stream), _O_BINARY) != -1; }
#else
inline bool set_binary_mode(std::FILE*) { return true; }
#endif
