#include "vcl/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler would end the process; ours leaves the decoder
// through the jump set up in run_decoder.
[[noreturn]] void leave_decoder(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    cinfo->err->format_message(cinfo, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings (level -1) are how libjpeg reports a truncated or damaged file it
// can still finish by filling in grey; for us they are failures too.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0) leave_decoder(cinfo);
}

// Every libjpeg call happens here, and nothing in this frame has a destructor,
// so the longjmp out of an error skips no cleanup.
bool run_decoder(jpeg_decompress_struct& cinfo, ErrorManager& errors, QByteArrayView data, DecodedJpeg& out) {
    if (setjmp(errors.escape)) return false;

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.progressive = cinfo.progressive_mode;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBX;
    jpeg_start_decompress(&cinfo);

    out.image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGBX8888);
    if (out.image.isNull()) {
        std::snprintf(errors.message, sizeof errors.message, "not enough memory for a %ux%u picture",
                      cinfo.output_width, cinfo.output_height);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

DecodedJpeg decode_jpeg(QByteArrayView data) {
    DecodedJpeg result;
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave_decoder;
    errors.base.emit_message = on_message;

    if (!run_decoder(cinfo, errors, data, result)) {
        result.image = QImage();
        result.error = QString::fromLatin1(errors.message);
    }
    jpeg_destroy_decompress(&cinfo);
    return result;
}
