/*
 * Draws two small bitmaps on demand and keeps their handles in two variables of the file.
 * glyph_for draws a glyph when its handle is still null and otherwise returns the one it has, so
 * users of a kind share one bitmap and must not delete it. delete_glyphs nulls each handle it
 * frees, which lets a later request draw the glyph anew.
 */
#include "vcl/win32/Win32Glyphs.h"

namespace vcl_win32 {

namespace {

constexpr int kSize = 16;
HBITMAP ok_glyph = nullptr;
HBITMAP cancel_glyph = nullptr;

// Draws on the button face's colour, so that the glyph sits on the button
// without a mask.
HBITMAP draw_glyph(COLORREF ink, const POINT* points, int count, int strokes) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with that would lose the ink's colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    HPEN pen = CreatePen(PS_SOLID, 3, ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Each stroke takes the next count / strokes points: the cross's 4 points in 2 strokes give 2
    // each, (3,3) to (12,12) and then (12,3) to (3,12).
    const int perStroke = count / strokes;
    for (int s = 0; s < strokes; ++s) Polyline(dc, points + s * perStroke, perStroke);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

HBITMAP glyph_for(TBitBtnKind kind) {
    switch (kind) {
    case TBitBtnKind::bkOK:
        if (ok_glyph == nullptr) {
            static const POINT tick[] = {{2, 8}, {6, 12}, {13, 3}};
            ok_glyph = draw_glyph(RGB(0, 128, 0), tick, 3, 1);
        }
        return ok_glyph;
    case TBitBtnKind::bkCancel:
        if (cancel_glyph == nullptr) {
            static const POINT cross[] = {{3, 3}, {12, 12}, {12, 3}, {3, 12}};
            cancel_glyph = draw_glyph(RGB(192, 0, 0), cross, 4, 2);
        }
        return cancel_glyph;
    case TBitBtnKind::bkCustom: break;
    }
    return nullptr;
}

void delete_glyphs() {
    for (HBITMAP* glyph : {&ok_glyph, &cancel_glyph})
        if (*glyph != nullptr) {
            DeleteObject(*glyph);
            *glyph = nullptr;
        }
}

}  // namespace vcl_win32
