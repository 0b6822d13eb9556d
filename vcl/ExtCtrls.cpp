#include "vcl/ExtCtrls.h"

void TImage::CreateWindow(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateImage(*this, parent); }

void TBevel::CreateWindow(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateBevel(*this, parent); }
