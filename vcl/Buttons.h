// Buttons of a standard kind, with the desktop's glyph for it.
#pragma once

#include "vcl/StdCtrls.h"

enum class TBitBtnKind { bkCustom, bkOK, bkCancel };

// bkOK is the form's default button and closes it with mrOk; bkCancel is its
// cancel button and closes it with mrCancel. A button without a caption of
// its own shows the kind's ("OK", "Cancel").
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TForm* form) : TButton(form) {}
    const char* ClassName() const override { return "TBitBtn"; }
    void CreateHandle(TWidgetSet& widgets, TFormPeer& parent) override;

    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return ButtonKind; }

private:
    TBitBtnKind ButtonKind = TBitBtnKind::bkCustom;
};
