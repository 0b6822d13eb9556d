/*
 * Has the widget set make the windows of images and bevels, and passes a timer's changes to its
 * window, which is made at the first change of Enabled.
 */
#include "vcl/ExtCtrls.h"

void TImage::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateImage(*this, parent); }

void TBevel::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateBevel(*this, parent); }

TTimer::~TTimer() { Window.reset(); }

void TTimer::SetEnabled(const bool& value) {
    if (Enabled == value) return;
    Enabled.Value = value;
    // The window system's timer is made when it is first needed.
    if (!Window) Window = WidgetSet().CreateTimer(*this);
    Window->Changed(TChange::Timer);
}

void TTimer::SetInterval(const unsigned& value) {
    if (Interval == value) return;
    Interval.Value = value;
    if (Window) Window->Changed(TChange::Timer);
}

void TTimer::Timer() {
    // A tick that arrives after Enabled was cleared does nothing.
    if (Enabled && OnTimer) OnTimer(this);
}
