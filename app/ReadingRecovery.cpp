/*
 * Retries a closed port from a timer whose Enabled flag is the whole record of whether tries go
 * on. Losses and starts switch it on; an open port or Stop switches it off.
 */
#include "app/ReadingRecovery.h"

#include "app/CommErrorMessage.h"
#include "serial/BackgroundCommThread.h"
#include "vcl/ExtCtrls.h"
#include "vcl/MessageBoxes.h"

TReadingRecovery::TReadingRecovery(TComponent* owner, TBackgroundCommThread& reader)
    : Reader(reader), Timer(new TTimer(owner)) {
    Timer->Interval = TryInterval;
    Timer->OnTimer = [this](TObject*) { Try(); };
}

// The timer belongs to the owner and lives on, so its handler, which holds this, must be taken
// off.
TReadingRecovery::~TReadingRecovery() {
    Timer->Enabled = false;
    Timer->OnTimer = nullptr;
}

void TReadingRecovery::Lost(const TReadingLoss& loss) {
    Timer->Enabled = true;
    if (Telling) return;
    Telling = true;
    // Clears the flag even if ShowMessage throws; otherwise later losses would never be told.
    struct Told {
        bool& telling;
        ~Told() { telling = false; }
    } told{Telling};
    ShowMessage(lost_port_message(loss));
}

void TReadingRecovery::Start(const std::function<void()>& start) {
    // Set before start: if that throws, the last line is skipped and the tries go on.
    Timer->Enabled = true;
    start();
    Timer->Enabled = !Reader.CommPort.IsOpen();
}

void TReadingRecovery::Stop() { Timer->Enabled = false; }

bool TReadingRecovery::Trying() const { return Timer->Enabled; }

void TReadingRecovery::Try() {
    // Opened meanwhile by the user's choice in Port Settings.
    if (Reader.CommPort.IsOpen() || Reader.TryStartReading()) Timer->Enabled = false;
}
