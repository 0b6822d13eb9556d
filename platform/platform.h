// The subset of the Win32 API that Penrelay calls.
//
// On Windows this is the real API. Elsewhere the same names are declared here
// and implemented over POSIX, X11 and uinput in platform/posix/. Only what the
// program's callers rely on is declared; each function documents the part of
// its Win32 contract that our implementation keeps.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#else  // our own declarations

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using INT = int;
using ULONG_PTR = std::uintptr_t;
using HANDLE = void*;
using HWND = void*;
using HMODULE = void*;
using HINSTANCE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPSTR = char*;
using LPCSTR = const char*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// ---- last error -----------------------------------------------------------

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_TIMEOUT = 1460;

// The calling thread's last error, set by every function of this layer that
// fails (and by some that succeed, as on Windows).
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- files and serial communications -------------------------------------

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// Line settings. BaudRate, ByteSize, Parity and StopBits are the program's;
// everything else about the line is kept as the driver reported it, in
// DriverState, so that SetCommState changes only what the caller changed.
struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    // Filled by GetCommState; opaque to callers.
    alignas(8) unsigned char DriverState[128];
    bool HasDriverState;
};
using LPDCB = DCB*;

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Read and write time-outs in milliseconds, with the Win32 meaning of each
// combination (see platform/posix/serial_timeouts.h).
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD cbInQue;
    DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

// Line error flags reported by ClearCommError.
constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL GetCommState(HANDLE file, LPDCB dcb);
BOOL SetCommState(HANDLE file, LPDCB dcb);
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue);
BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
BOOL CloseHandle(HANDLE object);

void Sleep(DWORD milliseconds);

// ---- threads --------------------------------------------------------------

constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Only for the calling thread (the handle GetCurrentThread gives; any other
// is ERROR_INVALID_HANDLE). A raise the system does not grant fails, and the
// thread keeps its priority.
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);

// ---- pointer injection ----------------------------------------------------

constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;

// Relative motion (dx, dy read as signed 32-bit) and left/right button
// changes. No result. Call it from one thread only: the backend's connection
// to the display or to uinput belongs to that thread. Events reach the
// desktop in the order of the calls. A thread that has read a serial port
// (ReadFile) and not slept since has its events sent together when it next
// calls Sleep or a serial function, or ends (or once 64 wait); any other
// caller's are sent at once.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);

// ---- process services -----------------------------------------------------

constexpr DWORD ERROR_NOT_OWNER = 288;

HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL Beep(DWORD frequency, DWORD duration);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// ---- files and folders ----------------------------------------------------

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything
// else that is there (a symbolic link is followed); INVALID_FILE_ATTRIBUTES
// when nothing is, with the reason in GetLastError (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED ...).
DWORD GetFileAttributesA(LPCSTR fileName);
// Makes one folder, whose parent must exist; without security attributes it
// is the calling user's alone (mode 0700). ERROR_ALREADY_EXISTS when the
// name is taken.
BOOL CreateDirectoryA(LPCSTR pathName, void* securityAttributes);
// Copies a file's contents to newFileName, which appears whole or not at
// all. With failIfExists, ERROR_FILE_EXISTS when newFileName is there.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);

constexpr INT SW_SHOWDEFAULT = 10;
constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_NOASSOC = 31;
// Only the operation "open" (or none, which means it) on one address or file,
// without parameters or working folder: hands it to the desktop's opener
// (xdg-open) as its one argument, without a shell, and returns without
// waiting. The result is above 32 when the opener was started; otherwise it
// is SE_ERR_FNF when no file was given and SE_ERR_NOASSOC for anything else
// (no opener installed among them), with the cause in GetLastError.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

#endif  // !_WIN32
