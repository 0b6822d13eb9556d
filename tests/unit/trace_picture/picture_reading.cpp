/*
 * Turns the output of penrelay-trace into values that tests can compare. Trace lines are replayed
 * into an end point and an extent, an SVG file is questioned by running xmllint with XPath
 * expressions, and a PNG file is converted by pngtopnm and unpacked into pixels. The SVG queries
 * share one route: elements() builds the selection, value() runs it, and path_shape() then follows
 * the path data that comes back. Unexpected formats are mostly reported as test failures here, so
 * callers get a value even then.
 */
#include "picture_reading.h"

#include "run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

std::optional<std::string> program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH stands for the current folder.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

TracedPath traced_path(const std::string& traceLines) {
    TracedPath traced;
    std::istringstream lines(traceLines);
    for (std::string line; std::getline(lines, line);) {
        unsigned flags = 0, dx = 0, dy = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "%x,%x,%x", &flags, &dx, &dy), 3) << line;
        ++traced.events;
        if (flags & 0x01) {
            traced.end.x += static_cast<std::int32_t>(dx);
            traced.end.y += static_cast<std::int32_t>(dy);
        }
        if (flags & (0x02 | 0x08)) ++traced.presses;
        // The extent starts at 0 on each side, so it includes the starting point: moves of +5 and
        // +5 give 0 to 10, not 5 to 10.
        traced.minX = std::min(traced.minX, traced.end.x);
        traced.maxX = std::max(traced.maxX, traced.end.x);
        traced.minY = std::min(traced.minY, traced.end.y);
        traced.maxY = std::max(traced.maxY, traced.end.y);
    }
    return traced;
}

std::string SvgPicture::problems() const {
    const ProcessResult r = run_process({xmllint_, "--noout", file_});
    // A failing status puts text in front, so the result is not empty even if xmllint said
    // nothing.
    return r.exitStatus == 0 ? r.err : "status " + std::to_string(r.exitStatus) + ": " + r.err;
}

std::string SvgPicture::value(const std::string& expression) const {
    const ProcessResult r = run_process({xmllint_, "--xpath", expression, file_});
    EXPECT_EQ(r.exitStatus, 0) << expression << ": " << r.err;
    std::string text = r.out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> SvgPicture::path_data(const std::string& kind) const {
    std::vector<std::string> data;
    const std::string paths = elements("path", "@class=\"" + kind + "\"");
    const std::size_t n = count(paths);
    // XPath counts from 1. The parentheses make the index apply to the whole selection; without
    // them it would count within each parent element.
    for (std::size_t i = 1; i <= n; ++i) data.push_back(value("string((" + paths + ")[" + std::to_string(i) + "]/@d)"));
    return data;
}

std::string SvgPicture::drawing_view_box() const {
    return value("string(" + elements("svg", "@id=\"drawing\"") + "/@viewBox)");
}

std::string SvgPicture::caption() const { return value("string(" + elements("text") + ")"); }

std::string elements(const std::string& name, const std::string& condition) {
    return "//*[local-name()=\"" + name + "\"" + (condition.empty() ? "" : " and " + condition) + "]";
}

// Follows the data by adding up its relative steps: "M 0 7 l 5 0 5 0" starts at (0, 7), ends at
// (10, 7) and has 2 segments.
PathShape path_shape(const std::string& data) {
    PathShape shape;
    std::istringstream in(data);
    char command = 0;
    in >> command >> shape.start.x >> shape.start.y;
    EXPECT_EQ(command, 'M') << data;
    shape.end = shape.start;
    in >> command;
    EXPECT_EQ(command, 'l') << data;
    for (std::int64_t dx = 0, dy = 0; in >> dx >> dy;) {
        shape.end.x += dx;
        shape.end.y += dy;
        ++shape.segments;
    }
    // The loop also stops at a further command letter; only running out of data sets eof.
    EXPECT_TRUE(in.eof()) << "more than M and l pairs in " << data;
    return shape;
}

std::size_t RgbImage::count_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        if (pixels[i] == red && pixels[i + 1] == green && pixels[i + 2] == blue) ++n;
    return n;
}

std::optional<RgbImage> read_png(const std::string& pngtopnm, const std::string& file) {
    const ProcessResult r = run_process({pngtopnm, file});
    if (r.exitStatus != 0) return std::nullopt;
    // P6, width, height, the largest value 255, one blank, then the pixels.
    std::istringstream header(r.out);
    std::string magic;
    RgbImage image;
    int largest = 0;
    header >> magic >> image.width >> image.height >> largest;
    if (magic != "P6" || largest != 255 || !header) return std::nullopt;
    // The header reads stop right after 255. The one blank that follows is skipped by hand,
    // because skipping whitespace in general could swallow pixels that look like it.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    image.pixels.assign(r.out.begin() + static_cast<std::ptrdiff_t>(start), r.out.end());
    // Three bytes for each pixel: a 4 by 2 image must have exactly 24.
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) return std::nullopt;
    return image;
}
