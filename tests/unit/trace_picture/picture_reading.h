// Reading what penrelay-trace writes, as a user's tools would: the SVG
// through xmllint, the trace lines by their format, the PNG through
// pngtopnm.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The full path of a program on PATH, or nothing.
std::optional<std::string> program_on_path(const std::string& name);

struct Point {
    std::int64_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// What the trace lines say the pointer did: it moves only on the move flag.
struct TracedPath {
    std::size_t events = 0;
    std::size_t presses = 0;  // left or right button going down
    Point end;
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
TracedPath traced_path(const std::string& traceLines);

// An SVG picture read through xmllint.
class SvgPicture {
public:
    SvgPicture(std::string xmllint, std::string file) : xmllint_(std::move(xmllint)), file_(std::move(file)) {}
    // xmllint's own verdict: well-formed XML; empty when it is, else what it said.
    std::string problems() const;
    // The value of an XPath expression (count(), string()), without the
    // newline xmllint ends it with.
    std::string value(const std::string& expression) const;
    std::size_t count(const std::string& elements) const { return std::stoul(value("count(" + elements + ")")); }

    // The paths of one class ("left", "right", "both", "move"), by their data.
    std::vector<std::string> path_data(const std::string& kind) const;
    std::string drawing_view_box() const;
    std::string caption() const;

private:
    std::string xmllint_;
    std::string file_;
};

// Where a path's data (an M and then relative l pairs) begins and ends, and
// how many segments it has.
struct PathShape {
    Point start, end;
    std::size_t segments = 0;
};
PathShape path_shape(const std::string& data);

// The SVG elements of any namespace by local name: //*[local-name()="svg"].
std::string elements(const std::string& name, const std::string& condition = "");

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // red, green, blue, row by row
    std::size_t count_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
};
// The image of a PNG file through pngtopnm; nothing when it could not read it.
std::optional<RgbImage> read_png(const std::string& pngtopnm, const std::string& file);
