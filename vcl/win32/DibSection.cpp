/*
 * Makes a 32-bit bitmap whose pixels the program can write directly, and keeps its handle, pixel
 * pointer and size in step. The pixel memory belongs to the bitmap and goes with it, so moving and
 * releasing clear all four fields of the source together.
 */
#include "vcl/win32/DibSection.h"

#include "vcl/SysUtils.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace vcl_win32 {

DibSection::DibSection(int width, int height) : width_(width), height_(height) {
    const auto size = [&] { return std::to_string(width) + "x" + std::to_string(height); };
    // The sign is tested first because the casts below would turn a negative number into a huge
    // one. The product is then taken in 64 bits: 32768x32768 needs 4294967296 bytes, one more than
    // the limit.
    if (width <= 0 || height <= 0) throw Exception("A picture of " + size() + " pixels cannot be made");
    // The decoders take the buffer's size as 32 bits.
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4u >
        std::numeric_limits<unsigned>::max())
        throw Exception("A picture of " + size() + " pixels is too large");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Without a file mapping the system allocates the pixel memory itself, and DeleteObject on the
    // bitmap frees it.
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr || bits == nullptr)
        throw Exception("Not enough memory for a picture of " + size() + " pixels (error " +
                        std::to_string(GetLastError()) + ")");
    bits_ = static_cast<std::uint8_t*>(bits);
}

DibSection::~DibSection() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

DibSection::DibSection(DibSection&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      bits_(std::exchange(other.bits_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

DibSection& DibSection::operator=(DibSection&& other) noexcept {
    if (this != &other) {
        // The old bitmap has no other owner here, so it goes before its handle is overwritten. The
        // self-assignment test keeps this from deleting the very bitmap being moved.
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

// Gives null when nothing is held, as after an earlier release or a move.
HBITMAP DibSection::release() {
    bits_ = nullptr;
    width_ = height_ = 0;
    return std::exchange(bitmap_, nullptr);
}

std::uint32_t DibSection::pixel(int x, int y) const {
    std::uint32_t bgrx = 0;
    // x and y must lie within the picture. In a picture 10 wide, pixel (3, 2) starts at byte 2 *
    // 40 + 3 * 4 = 92. Bytes 33 22 11 read as a little-endian number give 0x112233 once the unused
    // top byte is masked off.
    std::memcpy(&bgrx, bits_ + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4u, 4);
    return bgrx & 0x00FFFFFFu;
}

}  // namespace vcl_win32
