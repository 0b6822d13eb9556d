// The glyphs of the standard kinds of bitmap buttons, drawn once: a green
// tick for OK, a red cross for Cancel.
#pragma once

#include <windows.h>

#include "vcl/Buttons.h"

namespace vcl_win32 {

// Null for bkCustom. The bitmaps live as long as the program.
HBITMAP glyph_for(TBitBtnKind kind);
void delete_glyphs();

}  // namespace vcl_win32
