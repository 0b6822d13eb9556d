#include "vcl/win32/JpegStructure.h"

#include <cstdio>

namespace vcl_win32 {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Markers without a length: TEM and the restart markers RST0..RST7.
bool stands_alone(std::uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD7); }

std::string marker_name(std::uint8_t code) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", code);
    return name;
}

// The offset of the first marker after the compressed data that start at
// `at`, or data.size() when there is none. Inside those data 0xFF 0x00 is a
// data byte, restart markers belong to the scan, and 0xFF may repeat as fill.
std::size_t after_scan_data(std::span<const std::uint8_t> data, std::size_t at) {
    for (; at + 1 < data.size(); ++at) {
        if (data[at] != kMarker) continue;
        const std::uint8_t next = data[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == kMarker) continue;
        return at;
    }
    return data.size();
}

}  // namespace

std::string jpeg_structure_problem(std::span<const std::uint8_t> data) {
    if (data.size() < 2 || data[0] != kMarker || data[1] != kStartOfImage)
        return "not JPEG data (no start-of-image marker)";
    std::size_t at = 2;
    while (at < data.size()) {
        if (data[at] != kMarker)
            return "damaged JPEG data (no marker where one belongs, at byte " + std::to_string(at) + ")";
        while (at < data.size() && data[at] == kMarker) ++at;  // fill bytes
        if (at == data.size()) break;
        const std::uint8_t code = data[at++];
        if (code == kEndOfImage) return {};
        if (stands_alone(code)) continue;
        if (at + 2 > data.size()) break;
        const std::size_t length = static_cast<std::size_t>(data[at]) << 8 | data[at + 1];
        if (length < 2)
            return "damaged JPEG data (segment " + marker_name(code) + " has a length of " + std::to_string(length) +
                   ")";
        if (at + length > data.size()) return "JPEG data cut short (in segment " + marker_name(code) + ")";
        at += length;
        if (code == kStartOfScan) {
            at = after_scan_data(data, at);
            if (at == data.size()) return "JPEG data cut short (in the compressed data of a scan)";
        }
    }
    return "JPEG data cut short (no end-of-image marker)";
}

}  // namespace vcl_win32
