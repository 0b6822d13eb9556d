#include "vcl/ExtCtrls.h"

void TImage::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateImage(*this, parent); }

void TBevel::CreateHandle(TWidgetSet& widgets, TFormPeer& parent) { Window = widgets.CreateBevel(*this, parent); }
