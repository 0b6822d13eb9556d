// JPEG decoding in the Qt backend: the program's pictures decode, and damaged
// data fail with the decoder's reason instead of a half-grey picture.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <string>

#include "vcl/qt/QtPicture.h"

using vcl_qt::decode_jpeg;
using vcl_qt::DecodedJpeg;

namespace {

// A function that returns a value cannot use ASSERT, so a missing file is recorded as a failure
// and the test goes on with an empty array.
QByteArray picture(const char* name) {
    // The macro has to expand to a string literal, since it is joined with "/" at compile time.
    QFile file(QStringLiteral(PENRELAY_RESOURCES_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The offset of the first marker 0xFF <marker> in data, or -1.
qsizetype marker(const QByteArray& data, unsigned char code) {
    // Goes byte by byte without following segment lengths, so it finds the first such pair
    // wherever it stands. Data of fewer than two bytes never enter the loop and give -1.
    for (qsizetype i = 0; i + 1 < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) == 0xFF && static_cast<unsigned char>(data[i + 1]) == code) return i;
    return -1;
}

// The marker that opens a scan: what stands before it is headers and tables, what follows its own
// short header is compressed picture data.
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kBaselineFrame = 0xC0;
constexpr unsigned char kProgressiveFrame = 0xC2;

// The data come from a function so that the pictures are read, and their damage done, inside the
// running test; a file that cannot be opened is then reported against the right case.
struct DamageCase {
    const char* name;
    std::function<QByteArray()> data;
    const char* reason;  // part of libjpeg's message
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.name; }

class JpegDecodeDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JpegDecodeDamaged, FailsWithTheReason) {
    const DamageCase& c = GetParam();
    const DecodedJpeg decoded = decode_jpeg(c.data());
    EXPECT_FALSE(decoded.ok());
    // An error beside a partly filled image would not do: a caller that looks only at the image
    // must not get half a picture.
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_TRUE(decoded.error.contains(QLatin1String(c.reason))) << "error: " << decoded.error.toStdString();
}

// Keeps the leading part, rounded down to whole bytes: half of 1001 bytes is 500.
QByteArray cut(const char* name, double fraction) {
    QByteArray data = picture(name);
    return data.left(static_cast<qsizetype>(data.size() * fraction));
}

// The frame code must match the file's encoding, 0xC0 for mouse.jpg and 0xC2 for workbench.jpg, or
// the marker is not found and the check below fails.
QByteArray with_zero_height(const char* name, unsigned char frame) {
    QByteArray data = picture(name);
    const qsizetype at = marker(data, frame);
    EXPECT_GE(at, 0);
    // SOF: marker, length (2), precision (1), height (2), width (2) ...
    data[at + 5] = 0;
    // The height is stored high byte first, so both bytes must be cleared: 69 is 00 45 in hex and
    // becomes 00 00. The segment keeps its length, so only the height is wrong.
    data[at + 6] = 0;
    return data;
}

INSTANTIATE_TEST_SUITE_P(
    Data, JpegDecodeDamaged,
    ::testing::Values(
        DamageCase{"empty", [] { return QByteArray(); }, "Empty input file"},
        DamageCase{"not_a_jpeg", [] { return QByteArray("GIF89a not a picture at all"); }, "Not a JPEG file"},
        DamageCase{"header_only",
                   [] {
                       QByteArray data = picture("mouse.jpg");
                       // Cuts just before the scan marker, which leaves the headers before it
                       // whole and no picture data at all.
                       return data.left(marker(data, kStartOfScan));
                   },
                   "Premature end of JPEG file"},
        DamageCase{"baseline_cut_short", [] { return cut("mouse.jpg", 0.7); }, "Premature end of JPEG file"},
        DamageCase{"progressive_cut_short", [] { return cut("workbench.jpg", 0.5); }, "Premature end of JPEG file"},
        DamageCase{"progressive_cut_in_last_scan", [] { return cut("workbench.jpg", 0.97); },
                   "Premature end of JPEG file"},
        DamageCase{"baseline_zero_height", [] { return with_zero_height("mouse.jpg", kBaselineFrame); },
                   "Empty JPEG image"},
        DamageCase{"progressive_zero_height", [] { return with_zero_height("workbench.jpg", kProgressiveFrame); },
                   "Empty JPEG image"},
        DamageCase{"scan_data_overwritten",
                   [] {
                       QByteArray data = picture("mouse.jpg");
                       const qsizetype scan = marker(data, kStartOfScan);
                       // Starting 20 bytes after the marker spares the scan's header, 14 bytes
                       // long for three components. The last two bytes of the file stay too, so
                       // the data are damaged but not shortened.
                       for (qsizetype i = scan + 20; i < data.size() - 2; ++i) data[i] = static_cast<char>(0xFF);
                       return data;
                   },
                   "Corrupt JPEG data"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is both the file in the resources folder and, with its punctuation replaced, the name
// of the test.
struct PictureCase {
    const char* name;
    int width;
    int height;
    bool progressive;
    bool grey;
};

std::ostream& operator<<(std::ostream& os, const PictureCase& c) { return os << c.name; }

class JpegDecodePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(JpegDecodePictures, DecodeWholeWithTheirSizeAndEncoding) {
    const PictureCase& c = GetParam();
    const DecodedJpeg decoded = decode_jpeg(picture(c.name));
    // The remaining checks mean nothing without a picture, so a failure stops here and prints the
    // decoder's reason.
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.error.isEmpty());
    EXPECT_EQ(decoded.image.size(), QSize(c.width, c.height));
    EXPECT_EQ(decoded.progressive, c.progressive);
    EXPECT_EQ(decoded.image.isGrayscale(), c.grey);
}

// Between them the pictures cover a progressive grey encoding and a baseline one in colour.
INSTANTIATE_TEST_SUITE_P(Resources, JpegDecodePictures,
                         ::testing::Values(PictureCase{"workbench.jpg", 104, 69, true, true},
                                           PictureCase{"workbench-mirrored.jpg", 104, 69, true, true},
                                           PictureCase{"mouse.jpg", 32, 32, false, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a test's
                             // name: workbench-mirrored.jpg becomes workbench_mirrored_jpg.
                             for (char& ch : name)
                                 if (ch == '.' || ch == '-') ch = '_';
                             return name;
                         });

}  // namespace

// A main of its own, because the application object must exist before the first test decodes and
// until the last one is done.
int main(int argc, char** argv) {
    // Qt finds its image readers through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
