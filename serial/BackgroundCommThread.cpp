#include "serial/BackgroundCommThread.h"

#include <mutex>
#include <vector>

namespace {

constexpr DWORD PollInterval = 5;  // milliseconds
constexpr std::uint32_t ReaderBaud = 115200;

}  // namespace

TBackgroundCommThread::TBackgroundCommThread(TByteSink& decoder, std::function<void(const std::string&)> showMessage,
                                             std::function<void(const TReadingLoss&)> onLost)
    : Decoder(decoder), ShowMessage(std::move(showMessage)), OnLost(std::move(onLost)) {
    CommPort.SetPortName("COM1");
    CommPort.SetBaud(ReaderBaud);
    SetPriority(THREAD_PRIORITY_HIGHEST);
}

TBackgroundCommThread::~TBackgroundCommThread() {
    // The thread uses CommPort and the decoder: it ends before they go, and
    // the news of a loss must not reach a reader that is gone.
    Terminate();
    WaitFor();
    RemoveQueuedEvents(this);
}

void TBackgroundCommThread::Begin() {
    // A thread that lost its port is on its way out (it may not have
    // marked itself ended yet): it is replaced, and its news is old.
    if (TakePendingLoss()) WaitFor();
    CommPort.Open();
    Start();
    CommPort.WriteText("\r");
}

void TBackgroundCommThread::StartReading() {
    try {
        LastStartFailure.reset();
        Begin();
    } catch (const ECommError& error) {
        LastStartFailure = error;
        if (ShowMessage) {
            ShowMessage(error.Code == ECommError::OpenFailed ? "Error opening comm port. Port already in use?"
                                                             : "Error opening comm port.");
        }
    }
}

bool TBackgroundCommThread::TryStartReading() {
    try {
        Begin();
        return true;
    } catch (const ECommError&) {
    }
    try {
        StopReading();
    } catch (const ECommError&) {
        // A device that refuses to be closed is tried again all the same.
    }
    return false;
}

void TBackgroundCommThread::StopReading() {
    Pause();
    // Paused or ended now: the thread touches the decoder no more.
    TakePendingLoss();
    Decoder.ReadingStopped();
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
    try {
        Poll();
    } catch (const ECommError& error) {
        TReadingLoss loss{CommPort.GetPortName(), error, error.SystemReason};
        {
            std::lock_guard lock(LossLock);
            Loss = std::move(loss);
        }
        Decoder.ReadingStopped();
        Queue(this, [this] { TakeLoss(); });
        throw;
    }
    Decoder.ReadingStopped();
}

void TBackgroundCommThread::Poll() {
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

// The owner's thread. A start or a stop since the loss has dealt with it.
void TBackgroundCommThread::TakeLoss() {
    const std::optional<TReadingLoss> loss = TakePendingLoss();
    if (!loss) return;
    // Noted as the thread's last work: it only has to return.
    WaitFor();
    try {
        StopReading();
    } catch (const ECommError&) {
        // The device is gone; a refused close leaves nothing to be done.
    }
    if (OnLost) OnLost(*loss);
}

std::optional<TReadingLoss> TBackgroundCommThread::TakePendingLoss() {
    std::lock_guard lock(LossLock);
    std::optional<TReadingLoss> loss = std::move(Loss);
    Loss.reset();
    return loss;
}
