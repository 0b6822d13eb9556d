#include "serial/CommPort.h"

#include "platform/port_names.h"

#include <cstring>

namespace {

constexpr DWORD InputQueueSize = 32768;
constexpr DWORD OutputQueueSize = 9216;

// A read ends 15 ms after the last byte, or 250 ms plus 1 ms a byte after it
// began; a write gives up after 250 ms plus 1 ms a byte.
constexpr COMMTIMEOUTS PortTimeouts{15, 1, 250, 1, 250};

}  // namespace

TCommPort::TCommPort() : Opened(false), Timeouts{}, PortName("COM1"), LineSettings{}, DeviceHandle(nullptr) {
    LineSettings.DCBlength = sizeof(DCB);
    LineSettings.BaudRate = 9600;
    LineSettings.ByteSize = 8;
    LineSettings.Parity = NOPARITY;
    LineSettings.StopBits = ONESTOPBIT;
}

TCommPort::~TCommPort() {
    try {
        Close();
    } catch (const ECommError&) {
        // Nobody is left to tell; the handle is released all the same.
    }
}

void TCommPort::Open() {
    if (Opened) return;

    const DWORD baudRate = LineSettings.BaudRate;
    const BYTE byteSize = LineSettings.ByteSize;
    const BYTE parity = LineSettings.Parity;
    const BYTE stopBits = LineSettings.StopBits;

    // PortName itself stays as it was set; only the system is given the
    // spelling it opens COM10 and above by.
    const std::string device = port_device_name(PortName);
    DeviceHandle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (DeviceHandle == INVALID_HANDLE_VALUE) throw ECommError(ECommError::OpenFailed);

    if (!GetCommState(DeviceHandle, &LineSettings)) CloseAndThrow(ECommError::GetStateFailed);
    LineSettings.BaudRate = baudRate;
    LineSettings.ByteSize = byteSize;
    LineSettings.Parity = parity;
    LineSettings.StopBits = stopBits;

    if (!SetCommState(DeviceHandle, &LineSettings)) CloseAndThrow(ECommError::SetStateFailed);
    if (!SetupComm(DeviceHandle, InputQueueSize, OutputQueueSize)) CloseAndThrow(ECommError::SetupQueuesFailed);
    Timeouts = PortTimeouts;
    if (!SetCommTimeouts(DeviceHandle, &Timeouts)) CloseAndThrow(ECommError::SetTimeoutsFailed);

    Opened = true;
}

void TCommPort::CloseAndThrow(ECommError::ErrorKind kind) {
    // The device is let go before the error is built, so nothing holds it
    // once the caller hears of the failure.
    CloseHandle(DeviceHandle);
    throw ECommError(kind);
}

void TCommPort::Close() {
    if (!Opened) return;
    if (!CloseHandle(DeviceHandle)) throw ECommError(ECommError::CloseFailed);
    Opened = false;
}

void TCommPort::SetPortName(const std::string& name) {
    if (Opened) throw ECommError(ECommError::PortIsOpen);
    PortName = name;
}

void TCommPort::SetBaud(std::uint32_t rate) {
    const DWORD kept = LineSettings.BaudRate;
    LineSettings.BaudRate = rate;
    if (Opened && !SetCommState(DeviceHandle, &LineSettings)) {
        LineSettings.BaudRate = kept;
        throw ECommError(ECommError::BaudRejected);
    }
}

std::uint32_t TCommPort::InQueueCount() {
    if (!Opened) throw ECommError(ECommError::NotOpen);
    DWORD errors = 0;
    COMSTAT status{};
    // The line errors are cleared and dropped: the decoder resynchronises on
    // the next packet's first byte.
    if (!ClearCommError(DeviceHandle, &errors, &status)) throw ECommError(ECommError::QueueStatusFailed);
    return status.cbInQue;
}

std::uint32_t TCommPort::Read(std::uint8_t* buffer, std::uint32_t count) {
    if (!Opened) throw ECommError(ECommError::NotOpen);
    DWORD got = 0;
    if (!ReadFile(DeviceHandle, buffer, count, &got, nullptr)) throw ECommError(ECommError::ReadFailed);
    if (got < count) buffer[got] = 0;
    return got;
}

void TCommPort::WriteText(const char* text) {
    if (!Opened) throw ECommError(ECommError::NotOpen);
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    DWORD written = 0;
    // A write cut short by the time-out is a failure too: the device did not
    // get what it was sent.
    if (!WriteFile(DeviceHandle, text, length, &written, nullptr) || written != length)
        throw ECommError(ECommError::WriteFailed);
}
