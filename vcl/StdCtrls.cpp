/*
 * Creates each control's window through the widget set and keeps control values and windows in
 * step. Setters store into a property's Value directly, since assigning to the property would call
 * the setter again. Changes made by the program are passed on through Changed; those coming from
 * the window are not sent back to it.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>

#include "vcl/Forms.h"

void TLabel::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateLabel(*this, parent); }

void TButton::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateButton(*this, parent); }

void TButton::Click() {
    // Set before TControl::Click, so an OnClick handler can still replace the form's result.
    if (ModalResult != mrNone && Parent() != nullptr) Parent()->ModalResult = ModalResult;
    TControl::Click();
}

TComboBox::TComboBox(TForm* form) : TControl(form) {
    Items.OnChange = [this] {
        // With index 2 of three entries, removing one leaves Count 2 and the selection becomes -1.
        // OnChange does not run for this.
        if (ItemIndex >= Items.Count()) ItemIndex.Value = -1;
        Changed(TChange::Items);
    };
}

void TComboBox::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateComboBox(*this, parent); }

void TComboBox::SetItemIndex(const int& index) {
    const int chosen = index >= 0 && index < Items.Count() ? index : -1;
    if (ItemIndex == chosen) return;
    ItemIndex.Value = chosen;
    Changed(TChange::ItemIndex);
}

std::string TComboBox::Text() const { return ItemIndex >= 0 ? Items[ItemIndex] : std::string(); }

void TComboBox::SelectFromWindow(int index) {
    const int chosen = index >= 0 && index < Items.Count() ? index : -1;
    if (ItemIndex == chosen) return;
    ItemIndex.Value = chosen;
    // Only a pick in the window runs OnChange; SetItemIndex does not.
    if (OnChange) OnChange(this);
}

TMemo::TMemo(TForm* form) : TControl(form) {
    Lines.OnChange = [this] { Changed(TChange::Lines); };
}

void TMemo::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateMemo(*this, parent); }

void TScrollBar::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) {
    Window = widgets.CreateScrollBar(*this, parent);
}

void TScrollBar::SetPosition(const int& value) { Move(value, true); }

void TScrollBar::ScrollFromWindow(int position) { Move(position, false); }

void TScrollBar::Move(int position, bool tellWindow) {
    // std::clamp needs its lower bound not above the upper. While Max is below Min, the position
    // becomes Min.
    const int clamped = std::clamp(position, Min(), std::max(Min(), Max()));
    if (clamped == Position) return;
    Position.Value = clamped;
    if (tellWindow) Changed(TChange::Position);
    if (OnChange) OnChange(this);
}

void TScrollBar::SetMin(const int& value) {
    Min.Value = value;
    Changed(TChange::Range);
    // Position 80 with Min raised to 90 moves to 90 and runs OnChange; a position still in range
    // stays silent.
    Move(Position, true);
}

void TScrollBar::SetMax(const int& value) {
    Max.Value = value;
    Changed(TChange::Range);
    Move(Position, true);
}
