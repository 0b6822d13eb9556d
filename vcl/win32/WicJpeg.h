// Decoding of the program's JPEG pictures through the Windows Imaging
// Component, into a bitmap the picture controls show.
#pragma once

#include "vcl/SysUtils.h"
#include "vcl/win32/DibSection.h"

#include <cstdint>
#include <span>

namespace vcl_win32 {

// A picture that cannot be decoded; the message says why.
class EJpegDecodeError : public Exception {
public:
    using Exception::Exception;
};

// Decodes baseline or progressive JPEG data into a DIB section of the
// picture's own size. Data that are not JPEG, end too soon or are damaged
// fail as a whole with EJpegDecodeError: no partly decoded picture comes
// back. COM is initialised for the call when the thread has none.
DibSection decode_jpeg(std::span<const std::uint8_t> data);

}  // namespace vcl_win32
