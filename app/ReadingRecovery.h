// Reading that stopped by itself comes back by itself: after the device has
// gone away, or when the port did not open (a start before the adapter was
// plugged in, a choice in Port Settings that failed), the window's thread
// tries the port once a second, the reader's current name and rate each
// time, until it opens; reading then goes on as StartReading starts it.
// The user is told of a loss once, in a message box; the tries go on while
// it is up, and a further loss meanwhile opens no second box.
#pragma once

#include "vcl/Classes.h"

#include <functional>

class TBackgroundCommThread;
class TTimer;
struct TReadingLoss;

class TReadingRecovery {
public:
    static constexpr unsigned TryInterval = 1000;  // milliseconds

    // The timer is a component of owner, which outlives this object.
    TReadingRecovery(TComponent* owner, TBackgroundCommThread& reader);
    ~TReadingRecovery();
    TReadingRecovery(const TReadingRecovery&) = delete;
    TReadingRecovery& operator=(const TReadingRecovery&) = delete;

    // The reader lost its port (it is closed by now).
    void Lost(const TReadingLoss& loss);
    // Runs a start of reading by the program or the user, whose failure is
    // told in a modal box: the tries run already while it is up, and go on
    // afterwards while the port is closed.
    void Start(const std::function<void()>& start);
    // Reading was stopped on purpose: no more tries.
    void Stop();
    bool Trying() const;

private:
    void Try();

    TBackgroundCommThread& Reader;
    TTimer* Timer;
    bool Telling = false;
};
