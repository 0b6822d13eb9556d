// The reader: owns the program's serial port and a thread that polls it
// every 5 ms and hands each byte, in order of arrival, to the packet decoder.
//
// Starting opens the port, lets the thread run and sends the device one
// carriage return (its cue to start sending); stopping pauses the thread
// between two polls and closes the port. Only StartReading reports a failure,
// through the message function; everything else the reader does is silent.
//
// All members are called on the owner's thread (the main window's); the
// thread itself only polls and reads the port and feeds the decoder. An
// error while polling ends the thread and leaves the port open; the next
// StartReading or Reconfigure brings a new thread up.
#pragma once

#include "serial/ByteSink.h"
#include "serial/CommPort.h"
#include "vcl/TThread.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TBackgroundCommThread : public TThread {
public:
    // showMessage tells the user of a failed start and returns once the user
    // has seen it (a modal message box in the program).
    TBackgroundCommThread(TByteSink& decoder, std::function<void(const std::string&)> showMessage);
    ~TBackgroundCommThread() override;

    void StartReading();
    // Why the last StartReading failed; nothing once a start succeeded.
    const std::optional<ECommError>& StartFailure() const { return LastStartFailure; }
    // Returns once the poll under way has decoded its bytes; then closes the
    // port. CloseFailed passes to the caller.
    void StopReading();
    // Stops reading, sets rate and name, and starts again if the port was
    // open. Errors of StopReading pass to the caller.
    void Reconfigure(std::uint32_t baud, const std::string& name);

    // For the owner to read (IsOpen, GetPortName, GetBaud); it changes the
    // port only through the operations above.
    TCommPort CommPort;

protected:
    void Execute() override;

private:
    TByteSink& Decoder;
    std::function<void(const std::string&)> ShowMessage;
    std::optional<ECommError> LastStartFailure;
};
