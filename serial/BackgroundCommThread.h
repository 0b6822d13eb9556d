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
// error while polling (the device gone) ends the thread: the decoder lets
// go of its buttons at once, and the owner's thread, when it next takes the
// work queued for it, closes the port and is told of the loss. The reader
// never waits for the owner's thread. TryStartReading or StartReading
// brings a new thread up.
#pragma once

#include "serial/ByteSink.h"
#include "serial/CommPort.h"
#include "vcl/TThread.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Reading that stopped by itself: the port it read, the error, and the
// system's words for the cause.
struct TReadingLoss {
    std::string Port;
    ECommError Error;
    std::string Reason;
};

class TBackgroundCommThread : public TThread {
public:
    // showMessage tells the user of a failed start and returns once the user
    // has seen it (a modal message box in the program). onLost is told, on
    // the owner's thread and with the port closed by then, when an error
    // ended the reading.
    TBackgroundCommThread(TByteSink& decoder, std::function<void(const std::string&)> showMessage,
                          std::function<void(const TReadingLoss&)> onLost = {});
    ~TBackgroundCommThread() override;

    void StartReading();
    // StartReading without telling anyone: true when the port opened and
    // took its carriage return. A try that fails (the wake-up write among
    // it) leaves the reader paused and the port closed.
    bool TryStartReading();
    // Why the last StartReading failed; nothing once a start succeeded.
    const std::optional<ECommError>& StartFailure() const { return LastStartFailure; }
    // Returns once the poll under way has decoded its bytes; then lets go of
    // the decoder's buttons and closes the port. A loss not yet taken is
    // dropped: the stop stands for it. CloseFailed passes to the caller.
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
    void Begin();
    void Poll();
    void TakeLoss();
    std::optional<TReadingLoss> TakePendingLoss();

    TByteSink& Decoder;
    std::function<void(const std::string&)> ShowMessage;
    std::function<void(const TReadingLoss&)> OnLost;
    std::optional<ECommError> LastStartFailure;
    // Noted by the thread as its last work, before it queues TakeLoss; taken
    // by the owner's thread.
    std::mutex LossLock;
    std::optional<TReadingLoss> Loss;
};
