/*
 * Writes the SVG as one string from front to back: white background, nested drawing, caption. Path
 * points go out in their own coordinates and the nested view box maps them to the image, so only
 * stroke widths, dashes and the start circle's radius need path_length. Each stretch takes its
 * look from its buttons, and its points become one relative path.
 */
#include "tools/picture_svg.h"

#include <charconv>
#include <cstdio>

namespace {

// Up to two decimals and no trailing zeros, with a point whatever the locale.
std::string number(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    std::string out(text, end);
    // Zeros are trimmed only behind a point, or 100 would become 1. So 12.50 gives "12.5", and
    // 3.00 loses its zeros and then the point.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A tiny negative value such as -0.001 is rounded to "-0.00" and trimmed to "-0".
    return out == "-0" ? "0" : out;
}

// Each part must lie in 0 to 255: the buffer holds just "#", six digits and the ending null.
std::string colour(const PenLook& look) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", look.red, look.green, look.blue);
    return text;
}

// Needs a stretch with at least one point. The start is absolute and the rest are steps from the
// point before: (10,20), (13,18), (13,25) become "M10 20l3 -2 0 7".
void append_path_data(std::string& out, const PathStretch& stretch) {
    const PathPoint& first = stretch.points.front();
    out += "M" + std::to_string(first.x) + " " + std::to_string(first.y);
    if (stretch.points.size() == 1) {
        // A click without movement: a dot, from the round caps.
        out += "l0 0";
        return;
    }
    out += "l";
    for (std::size_t i = 1; i < stretch.points.size(); ++i) {
        const PathPoint& from = stretch.points[i - 1];
        const PathPoint& to = stretch.points[i];
        // Breaks the line after every 16 steps, first at i = 17; SVG takes either character as a
        // separator.
        if (i > 1) out += i % 16 == 1 ? '\n' : ' ';
        out += std::to_string(to.x - from.x);
        out += ' ';
        out += std::to_string(to.y - from.y);
    }
}

void append_stretch(std::string& out, const PathStretch& stretch, const PictureLayout& layout) {
    const PenLook& look = pen_look(stretch.buttons);
    out += "<path class=\"";
    out += look.name;
    out += "\" fill=\"none\" stroke=\"" + colour(look) + "\" stroke-width=\"" + number(layout.path_length(look.width)) +
           "\"";
    // Dashed lines name no cap, which leaves SVG's default butt cap and keeps the gaps open.
    if (look.dash > 0) {
        const std::string dash = number(layout.path_length(look.dash));
        out += " stroke-dasharray=\"" + dash + " " + dash + "\"";
    } else {
        out += " stroke-linecap=\"round\"";
    }
    out += " stroke-linejoin=\"round\" d=\"";
    append_path_data(out, stretch);
    out += "\"/>\n";
}

}  // namespace

std::string svg_picture(const TracePicture& picture, const PictureLayout& layout) {
    const std::string width = std::to_string(layout.width), height = std::to_string(layout.height);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    out += "<title>The pointer's path (" + layout.caption + ")</title>\n";
    out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
    // The view box is in path units, while x, width and height are in the outer image's. A nested
    // svg clips at its edge by default, hence the visible overflow.
    out += "<svg id=\"drawing\" x=\"" + number(layout.drawingX) + "\" y=\"0\" width=\"" + number(layout.drawingWidth) +
           "\" height=\"" + number(layout.drawingHeight) + "\" viewBox=\"" + std::to_string(layout.viewX) + " " +
           std::to_string(layout.viewY) + " " + std::to_string(layout.viewWidth) + " " +
           std::to_string(layout.viewHeight) + "\" overflow=\"visible\">\n";
    for (const PathStretch& stretch : picture.stretches())
        if (!stretch.points.empty()) append_stretch(out, stretch, layout);
    if (picture.events() > 0) {
        const PenLook& start = start_look();
        out += std::string("<circle class=\"") + start.name + "\" cx=\"0\" cy=\"0\" r=\"" +
               number(layout.path_length(layout.startRadius)) + "\" fill=\"none\" stroke=\"" + colour(start) +
               "\" stroke-width=\"" + number(layout.path_length(start.width)) + "\"/>\n";
    }
    out += "</svg>\n";
    out += "<text x=\"" + number(layout.captionX) + "\" y=\"" + number(layout.captionBaseline) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + number(PictureLayout::CaptionFontSize) +
           "\" fill=\"#333333\">" + layout.caption + "</text>\n";
    out += "</svg>\n";
    return out;
}
