/*
 * Creates the button's window through the widget set and turns a kind into a modal result, a
 * default or cancel role and, where none is set, a caption.
 */
#include "vcl/Buttons.h"

void TBitBtn::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateBitBtn(*this, parent); }

void TBitBtn::SetKind(TBitBtnKind kind) {
    ButtonKind = kind;
    switch (kind) {
    case TBitBtnKind::bkOK:
        ModalResult = mrOk;
        Default = true;
        if (Caption().empty()) Caption = "OK";
        break;
    case TBitBtnKind::bkCancel:
        ModalResult = mrCancel;
        Cancel = true;
        if (Caption().empty()) Caption = "Cancel";
        break;
    // Result, roles and caption stay as they are.
    case TBitBtnKind::bkCustom: break;
    }
}
