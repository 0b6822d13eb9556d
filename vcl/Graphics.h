// Colours, fonts and pictures, as the stored layouts give them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The colours the layouts use: two of the desktop's own, and plain blue.
enum class TColor { clWindowText, clBtnFace, clBlue };

struct TFont {
    std::string Name;
    // The character height in pixels (the layouts are designed at 96 pixels
    // per inch, so 8 points are 11 pixels).
    int Height = 11;
    TColor Color = TColor::clWindowText;
    bool Underline = false;

    bool operator==(const TFont&) const = default;
};

// A picture as stored: its name (for messages) and its JPEG data, embedded
// in the program. Each backend decodes it with its own image decoder.
struct TPictureData {
    std::string Name;
    std::span<const std::uint8_t> Bytes;

    bool Empty() const { return Bytes.empty(); }
};
