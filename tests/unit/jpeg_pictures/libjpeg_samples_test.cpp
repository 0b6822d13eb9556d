// The samples of picture_samples.h are what libjpeg, the decoder of the
// Linux program, makes of the pictures: the reference for the others.
#include "picture_samples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// The zero sizes also stand for a file that could not be opened; the size checks in the test then
// fail before a sample is looked up.
struct Decoded {
    int width = 0, height = 0;
    bool progressive = false;
    std::vector<std::uint8_t> rgb;
};

// The committed pictures decode; libjpeg's default handler ends the test
// program on an error, which fails the test as plainly.
Decoded decode_file(const std::string& path) {
    Decoded out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return out;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the decompressor is created, since creating it
    // can already report an error through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    out.progressive = cinfo.progressive_mode;
    // Reading the header sets a default colour space and starting the decompression uses it, so
    // the choice must fall between the two. Grey pictures thus also come out as three bytes a
    // pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output sizes are settled only by jpeg_start_decompress, so the buffer cannot be sized
    // earlier.
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg moves output_scanline on with each row it delivers. In a picture 104 pixels
        // wide, row 1 starts at byte 1 * 104 * 3 = 312.
        JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return out;
}

class LibjpegSamples : public ::testing::TestWithParam<PictureSamples> {};

TEST_P(LibjpegSamples, AreWhatLibjpegDecodes) {
    const PictureSamples& picture = GetParam();
    const Decoded decoded = decode_file(std::string(PENRELAY_RESOURCES_DIR "/") + picture.file);
    // Fatal, because the samples below index the buffer by these sizes.
    ASSERT_EQ(decoded.width, picture.width);
    ASSERT_EQ(decoded.height, picture.height);
    EXPECT_EQ(decoded.progressive, picture.progressive);
    for (const PictureSample& s : picture.samples) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        // Rows follow each other without padding: the point 36,8 in a picture 104 wide starts at
        // byte (8 * 104 + 36) * 3 = 2604.
        const std::uint8_t* p = &decoded.rgb[(static_cast<std::size_t>(s.y) * decoded.width + s.x) * 3];
        // Compared exactly, without kSampleTolerance: these values are the reference that the
        // other decoders are measured against.
        EXPECT_EQ(p[0], s.red);
        EXPECT_EQ(p[1], s.green);
        EXPECT_EQ(p[2], s.blue);
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, LibjpegSamples, ::testing::ValuesIn(program_pictures()), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (c == '.' || c == '-') c = '_';
    return name;
});

}  // namespace
