// Fonts by name and character height, made once each and kept for the
// program's life.
#pragma once

#include <windows.h>

#include "vcl/Graphics.h"

namespace vcl_win32 {

HFONT font_for(const TFont& font);
COLORREF colour_of(TColor colour);
void delete_fonts();

}  // namespace vcl_win32
