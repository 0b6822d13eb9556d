// Pictures and bevels.
#pragma once

#include "vcl/Controls.h"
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
