#include "serial/BackgroundCommThread.h"

#include <vector>

namespace {

constexpr DWORD PollInterval = 5;  // milliseconds
constexpr std::uint32_t ReaderBaud = 115200;

}  // namespace

TBackgroundCommThread::TBackgroundCommThread(TByteSink& decoder, std::function<void(const std::string&)> showMessage)
    : Decoder(decoder), ShowMessage(std::move(showMessage)) {
    CommPort.SetPortName("COM1");
    CommPort.SetBaud(ReaderBaud);
    SetPriority(THREAD_PRIORITY_HIGHEST);
}

TBackgroundCommThread::~TBackgroundCommThread() {
    // The thread uses CommPort and the decoder: it ends before they go.
    Terminate();
    WaitFor();
}

void TBackgroundCommThread::StartReading() {
    try {
        LastStartFailure.reset();
        CommPort.Open();
        Start();
        CommPort.WriteText("\r");
    } catch (const ECommError& error) {
        LastStartFailure = error;
        if (ShowMessage) {
            ShowMessage(error.Code == ECommError::OpenFailed ? "Error opening comm port. Port already in use?"
                                                             : "Error opening comm port.");
        }
    }
}

void TBackgroundCommThread::StopReading() {
    Pause();
    CommPort.Close();
}

void TBackgroundCommThread::Reconfigure(std::uint32_t baud, const std::string& name) {
    const bool wasOpen = CommPort.IsOpen();
    StopReading();
    CommPort.SetBaud(baud);
    CommPort.SetPortName(name);
    if (wasOpen) StartReading();
}

void TBackgroundCommThread::Execute() {
    while (!Terminated()) {
        if (PauseIfRequested()) continue;
        const std::uint32_t waiting = CommPort.InQueueCount();
        if (waiting > 0) {
            // Everything waiting goes to the decoder in one piece; AppendBytes
            // copies it, so the buffer lives only for this cycle.
            std::vector<std::uint8_t> buffer(waiting);
            const std::uint32_t got = CommPort.Read(buffer.data(), waiting);
            if (got > 0) {
                Decoder.AppendBytes(buffer.data(), got);
                Decoder.DecodeBytes();
            }
        }
        Sleep(PollInterval);
    }
}
