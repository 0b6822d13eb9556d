/*
 * Stores what a control shows and keeps its window in step: a setter writes the value, then
 * Changed passes the kind of change on. Until CreateHandle has made the window, Changed does
 * nothing, so a layout can be applied beforehand.
 */
#include "vcl/Controls.h"

#include "vcl/Forms.h"

TControl::TControl(TForm* form) : TComponent(form), Form(form) {}

// The window goes before the component it shows.
TControl::~TControl() { Window.reset(); }

const TFont& TControl::ShownFont() const { return ParentFont && Form != nullptr ? Form->Font : Font(); }

void TControl::SetLeft(const int& value) { SetBounds(value, Top, Width, Height); }
void TControl::SetTop(const int& value) { SetBounds(Left, value, Width, Height); }
void TControl::SetWidth(const int& value) { SetBounds(Left, Top, value, Height); }
void TControl::SetHeight(const int& value) { SetBounds(Left, Top, Width, value); }

void TControl::SetBounds(int left, int top, int width, int height) {
    // With the same rectangle the window hears nothing.
    if (Left == left && Top == top && Width == width && Height == height) return;
    // Writing Value goes past the property's setter, which would come back here, and the window
    // gets one Bounds change for all four numbers.
    Left.Value = left;
    Top.Value = top;
    Width.Value = width;
    Height.Value = height;
    Changed(TChange::Bounds);
}

void TControl::AdjustSizeFromWindow(int width, int height) {
    Width.Value = width;
    Height.Value = height;
}

void TControl::SetVisible(const bool& value) {
    if (Visible == value) return;
    Visible.Value = value;
    Changed(TChange::Visible);
}

void TControl::SetCaption(const std::string& value) {
    if (Caption == value) return;
    Caption.Value = value;
    Changed(TChange::Caption);
}

void TControl::SetFont(const TFont& value) {
    Font.Value = value;
    // Setting a font, even an equal one, ends the use of the form's.
    ParentFont = false;
    Changed(TChange::Font);
}

void TControl::SetTabOrder(const int& value) {
    TabOrder.Value = value;
    Changed(TChange::TabOrder);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Changed(TChange what) {
    if (Window) Window->Changed(what);
}
