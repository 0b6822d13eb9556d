/*
 * Hands out shared font handles from a table keyed by name, height and underline, and maps colour
 * names to system colours. Callers must not delete a handle, since others may be using it;
 * delete_fonts() frees them all and belongs after the last use.
 */
#include "vcl/win32/Win32Fonts.h"

#include <map>
#include <tuple>

namespace vcl_win32 {

namespace {

using FontKey = std::tuple<std::string, int, bool>;

std::map<FontKey, HFONT>& fonts() {
    static std::map<FontKey, HFONT> made;
    return made;
}

}  // namespace

HFONT font_for(const TFont& font) {
    const FontKey key{font.Name, font.Height, font.Underline};
    auto& made = fonts();
    if (auto it = made.find(key); it != made.end()) return it->second;
    // A negative height asks for that character height (em size) in pixels,
    // as the layouts give it.
    HFONT handle = CreateFontA(-font.Height, 0, 0, 0, FW_NORMAL, FALSE, font.Underline ? TRUE : FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
    // The fallback is stored under the key as well, so a failed request is not tried again.
    if (handle == nullptr) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    made.emplace(key, handle);
    return handle;
}

COLORREF colour_of(TColor colour) {
    switch (colour) {
    case TColor::clBlue: return RGB(0, 0, 255);
    case TColor::clBtnFace: return GetSysColor(COLOR_BTNFACE);
    case TColor::clWindowText: break;
    }
    // clWindowText and values without a case end here.
    return GetSysColor(COLOR_WINDOWTEXT);
}

void delete_fonts() {
    for (auto& [key, handle] : fonts()) DeleteObject(handle);
    // Emptying the table keeps a later font_for() from returning a deleted handle.
    fonts().clear();
}

}  // namespace vcl_win32
