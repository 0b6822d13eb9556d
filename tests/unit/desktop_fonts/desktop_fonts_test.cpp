// The forms are laid out in pixels for 8-point MS Sans Serif at 96 dpi: the
// desktop must have that font itself, with its own metrics, not a stand-in
// of other widths (under Wine: its own bitmap font, which tools/wine-run.sh
// copies into the prefix; without it every face falls back to a host font).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FontCase {
    const char* name;
    const char* face;   // asked for
    int height;         // character height, negative as the layouts give it
    const char* gives;  // the face the desktop selects
    LONG cellHeight;
    LONG averageWidth;
};

std::ostream& operator<<(std::ostream& os, const FontCase& c) { return os << c.name; }

class DesktopFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(DesktopFonts, GiveTheFaceAndItsMetrics) {
    const FontCase& c = GetParam();
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    const HFONT font = CreateFontA(c.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, c.face);
    ASSERT_NE(font, nullptr);
    const HGDIOBJ before = SelectObject(screen, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(screen, LF_FACESIZE, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, before);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(std::string(face), c.gives);
    EXPECT_EQ(metrics.tmHeight, c.cellHeight);
    EXPECT_EQ(metrics.tmAveCharWidth, c.averageWidth);
}

INSTANTIATE_TEST_SUITE_P(Forms, DesktopFonts,
                         ::testing::Values(FontCase{"ms_sans_serif_8pt", "MS Sans Serif", -11, "MS Sans Serif", 13, 5},
                                           FontCase{"ms_sans_serif_10pt", "MS Sans Serif", -13, "MS Sans Serif", 16,
                                                    7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
