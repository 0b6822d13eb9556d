/*
 * Works out the sizes, positions and caption of a path picture. The extent plus margins gives the
 * view box, which sets the scale and so the drawing's size. The caption must be composed before
 * the width is known, because a long one makes the picture wider than the drawing.
 */
#include "tools/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Solid strokes in a colour for each button; moves without one thin,
// dashed and grey, so that the strokes stand out.
const PenLook Looks[] = {
    {0x8a, 0x8a, 0x8a, 1, 4, "move"},
    {0x1a, 0x56, 0xb8, 2, 0, "left"},
    {0xc0, 0x39, 0x2b, 2, 0, "right"},
    {0x7d, 0x3c, 0x98, 2, 0, "both"},
};
const PenLook StartLook = {0x2e, 0x9e, 0x44, 2, 0, "start"};

std::string caption_of(const TracePicture& picture, std::int32_t factor) {
    if (picture.events() == 0) return "no events: the input held no complete packet";
    const auto count = [](std::uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = count(picture.events(), "event", "events") + ", " +
                       count(picture.strokes(), "stroke", "strokes") + ", " + std::to_string(picture.extent().width()) +
                       " \xC3\x97 " + std::to_string(picture.extent().height()) + " px at factor " +
                       std::to_string(factor);
    if (picture.shortened()) text += "; path cut at " + std::to_string(TracePicture::MaxPoints) + " points";
    return text;
}

// Wide enough for the caption in a sans-serif font of CaptionFontSize,
// whose letters are narrower than this on average.
double caption_width(const std::string& caption) {
    // The 16 leaves 8 pixels on either side, matching captionX. At size 12 each byte counts 7.44
    // pixels, so 100 bytes need 760.
    return 16 + 0.62 * PictureLayout::CaptionFontSize * static_cast<double>(caption.size());
}

}  // namespace

// The enumerator's value is an unchecked index, so it must stay within 0 to 3 and match the order
// of Looks.
const PenLook& pen_look(PenButtons buttons) { return Looks[static_cast<int>(buttons)]; }
const PenLook& start_look() { return StartLook; }

PictureLayout lay_out_picture(const TracePicture& picture, std::int32_t factor) {
    PictureLayout layout;
    const PathExtent& extent = picture.extent();
    layout.viewX = extent.minX - PictureLayout::Margin;
    layout.viewY = extent.minY - PictureLayout::Margin;
    layout.viewWidth = extent.width() + 2 * PictureLayout::Margin;
    layout.viewHeight = extent.height() + 2 * PictureLayout::Margin;
    const double longer = static_cast<double>(std::max(layout.viewWidth, layout.viewHeight));
    // A longer side of 3168 becomes 3200 with margins, giving scale 0.5 and a 1600 pixel drawing;
    // smaller views are not enlarged.
    layout.scale = longer > PictureLayout::LargestSide ? PictureLayout::LargestSide / longer : 1.0;
    layout.drawingWidth = static_cast<double>(layout.viewWidth) * layout.scale;
    layout.drawingHeight = static_cast<double>(layout.viewHeight) * layout.scale;

    layout.caption = caption_of(picture, factor);
    const double width = std::max(layout.drawingWidth, caption_width(layout.caption));
    layout.width = static_cast<int>(std::ceil(width));
    layout.height = static_cast<int>(std::ceil(layout.drawingHeight + PictureLayout::CaptionHeight));
    // Centres the drawing under a wider caption, rounded down to a whole pixel.
    layout.drawingX = std::floor((layout.width - layout.drawingWidth) / 2);
    layout.captionX = 8;
    layout.captionBaseline = layout.drawingHeight + PictureLayout::CaptionHeight - 8;
    layout.startRadius = 5;
    return layout;
}
