// One serial port of the system, with the program's line format (8 data
// bits, no parity, one stop bit), driver queue sizes and time-outs.
//
// While closed the port only keeps the device name and the rate for the next
// Open; while open it polls, reads, writes and re-rates the device. Every
// failure is thrown as ECommError; nothing is retried or shown. No lock: the
// reader thread's rules say which thread may call what.
#pragma once

#include "platform/platform.h"
#include "platform/system_error_text.h"

#include <cstdint>
#include <string>

class ECommError {
public:
    enum ErrorKind : std::uint8_t {
        BaudRejected = 1,
        PortIsOpen = 6,
        NotOpen = 7,
        OpenFailed = 8,
        WriteFailed = 9,
        ReadFailed = 10,
        CloseFailed = 11,
        GetStateFailed = 14,
        SetStateFailed = 15,
        SetupQueuesFailed = 16,
        SetTimeoutsFailed = 17,
        QueueStatusFailed = 18,
    };

    // Takes the calling thread's last error as the system's reason.
    explicit ECommError(ErrorKind kind) : Code(kind), SystemError(GetLastError()), SystemReason(last_error_text()) {}

    std::uint8_t Code;
    std::uint32_t SystemError;
    // The system's words for it, such as "Permission denied".
    std::string SystemReason;
};

class TCommPort {
public:
    TCommPort();
    // Closes an open port; an error from closing is dropped here.
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    // Opens PortName for exclusive use and configures it. Does nothing if open.
    void Open();
    // Does nothing if closed.
    void Close();
    bool IsOpen() const { return Opened; }

    // Only while closed: the name reaches the system as it is given.
    void SetPortName(const std::string& name);
    std::string GetPortName() const { return PortName; }

    // Applied at once while open (the old rate is kept if refused); while
    // closed only stored, for the next Open.
    void SetBaud(std::uint32_t rate);
    std::uint32_t GetBaud() const { return LineSettings.BaudRate; }

    // Received bytes waiting in the driver's input queue.
    std::uint32_t InQueueCount();
    // Reads up to count bytes, waiting no longer than the time-outs allow.
    // After a short read a zero byte follows the bytes read.
    std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count);
    // Writes text without its terminating zero; all of it, or WriteFailed.
    void WriteText(const char* text);

private:
    [[noreturn]] void CloseAndThrow(ECommError::ErrorKind kind);

    bool Opened;
    COMMTIMEOUTS Timeouts;
    std::string PortName;
    DCB LineSettings;
    HANDLE DeviceHandle;
};
