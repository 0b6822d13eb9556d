// A 32-bit device-independent bitmap (DIB section) with its rows top first,
// each pixel blue, green, red and an unused byte: what the picture controls
// show. The object owns the bitmap until release() hands it on.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vcl_win32 {

class DibSection {
public:
    // Throws Exception when the system cannot make a bitmap of that size.
    DibSection(int width, int height);
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;
    DibSection(DibSection&& other) noexcept;
    DibSection& operator=(DibSection&& other) noexcept;

    HBITMAP handle() const { return bitmap_; }
    // The caller owns the bitmap from now on (DeleteObject); this holds none.
    HBITMAP release();

    int width() const { return width_; }
    int height() const { return height_; }
    unsigned stride() const { return static_cast<unsigned>(width_) * 4u; }  // 32-bit rows need no padding
    unsigned byte_count() const { return stride() * static_cast<unsigned>(height_); }
    std::uint8_t* bits() const { return bits_; }
    // The pixel as 0x00RRGGBB.
    std::uint32_t pixel(int x, int y) const;

private:
    HBITMAP bitmap_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vcl_win32
