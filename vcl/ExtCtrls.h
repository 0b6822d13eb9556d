// Pictures and bevels.
#pragma once

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Property.h"
#include "vcl/SysUtils.h"

// A picture that the backend cannot decode.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A picture shown at its natural size: the image takes the picture's size
// when its window decodes it (which raises EInvalidGraphic for data that is
// not a whole, valid picture).
class TImage : public TControl {
public:
    explicit TImage(TForm* form) : TControl(form) {}
    const char* ClassName() const override { return "TImage"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    TPictureData Picture;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine };
enum class TBevelStyle { bsLowered, bsRaised };

// An etched frame or line: bsFrame a groove around its rectangle, bsTopLine
// one along its top; bsLowered sunk in, bsRaised standing out.
class TBevel : public TControl {
public:
    explicit TBevel(TForm* form) : TControl(form) {}
    const char* ClassName() const override { return "TBevel"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;
};

// Calls OnTimer every Interval milliseconds, from the main thread's message
// loop, while Enabled. Switched off, it costs nothing.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }

    void SetEnabled(const bool& value);
    void SetInterval(const unsigned& value);
    Property<TTimer, bool, &TTimer::SetEnabled> Enabled{this, false};
    Property<TTimer, unsigned, &TTimer::SetInterval> Interval{this, 1000};
    TNotifyEvent OnTimer;

    // For the backend: an interval has passed.
    void Timer();

private:
    std::unique_ptr<TPeer> Window;
};
