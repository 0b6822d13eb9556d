// The PNG through cairo's image surface.
#include "tools/picture_png.h"

#include <cairo.h>

#include <memory>

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Cairo reads line width and dashes in user space, so this must run while png_picture's scale is
// in force; path_length gives the lengths for it.
void set_look(cairo_t* cr, const PenLook& look, const PictureLayout& layout) {
    cairo_set_source_rgb(cr, look.red / 255.0, look.green / 255.0, look.blue / 255.0);
    cairo_set_line_width(cr, layout.path_length(look.width));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (look.dash > 0) {
        const double dash = layout.path_length(look.dash);
        // A single length serves for both dash and gap. Butt caps keep the gaps open, where round
        // ones would lengthen each dash by half the line width at both ends.
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    } else {
        // The context keeps its dashes from stroke to stroke, so a solid stretch after a dashed
        // one has to turn them off.
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    }
}

// Needs at least one point, as front() is read first; png_picture skips empty stretches.
void draw_stretch(cairo_t* cr, const PathStretch& stretch, const PictureLayout& layout) {
    set_look(cr, pen_look(stretch.buttons), layout);
    const PathPoint& first = stretch.points.front();
    cairo_move_to(cr, static_cast<double>(first.x), static_cast<double>(first.y));
    // A click without movement: a dot, from the round caps.
    if (stretch.points.size() == 1) cairo_rel_line_to(cr, 0, 0);
    for (std::size_t i = 1; i < stretch.points.size(); ++i)
        cairo_line_to(cr, static_cast<double>(stretch.points[i].x), static_cast<double>(stretch.points[i].y));
    cairo_stroke(cr);
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool png_pictures_available() { return true; }

std::optional<std::string> png_picture(const TracePicture& picture, const PictureLayout& layout, std::string& error) {
    // Cairo reports a failed creation through an object in an error state, not a null pointer, and
    // drawing on it does nothing, so one cairo_status after the drawing is enough.
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height));
    const std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* const cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    cairo_save(cr);
    // The transform set last applies to a point first: subtract the view's corner, scale, then
    // move right. With viewX -10, scale 2 and drawingX 5, a path x of 0 lands at (0 + 10) * 2 + 5
    // = 25.
    cairo_translate(cr, layout.drawingX, 0);
    cairo_scale(cr, layout.scale, layout.scale);
    cairo_translate(cr, static_cast<double>(-layout.viewX), static_cast<double>(-layout.viewY));
    for (const PathStretch& stretch : picture.stretches())
        if (!stretch.points.empty()) draw_stretch(cr, stretch, layout);
    if (picture.events() > 0) {
        set_look(cr, start_look(), layout);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, layout.path_length(layout.startRadius), 0, 2 * 3.14159265358979323846);
        cairo_stroke(cr);
    }
    // Back to image pixels, in which the caption's position and font size are given.
    cairo_restore(cr);

    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, PictureLayout::CaptionFontSize);
    cairo_move_to(cr, layout.captionX, layout.captionBaseline);
    cairo_show_text(cr, layout.caption.c_str());

    std::string bytes;
    cairo_status_t status = cairo_status(cr);
    // Encoding runs only if the drawing succeeded; a failure in either ends in the same message.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the PNG: ") + cairo_status_to_string(status);
        return std::nullopt;
    }
    return bytes;
}
