// JPEG pictures decoded through the Windows Imaging Component
// (vcl/win32/WicJpeg.h): the program's pictures come out whole, with the
// colours libjpeg gives (picture_samples.h), and data that are not JPEG, end
// too soon or are damaged fail as a whole with a message that says why. No
// bitmap is left behind, and COM is left on the thread as it was found.
#include "picture_samples.h"
#include "vcl/win32/WicJpeg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using vcl_win32::decode_jpeg;
using vcl_win32::DibSection;
using vcl_win32::EJpegDecodeError;

Bytes resource(const std::string& name) {
    // Binary mode is needed on Windows, where text mode would turn CR LF pairs into LF and take a
    // 0x1A byte for the end of the file.
    std::ifstream file(std::string(PENRELAY_RESOURCES_DIR "/") + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Test names may hold only letters, digits and underscores, so mouse.jpg becomes mouse_jpg.
std::string file_test_name(const char* file) {
    std::string name = file;
    for (char& c : name)
        if (c == '.' || c == '-') c = '_';
    return name;
}

// ---- the program's pictures ----

class WicPictures : public ::testing::TestWithParam<PictureSamples> {};

TEST_P(WicPictures, DecodeToTheirSizeWithLibjpegsColours) {
    const PictureSamples& picture = GetParam();
    const DibSection decoded = decode_jpeg(resource(picture.file));
    // The sizes are fatal checks because the sample points further down are only valid inside a
    // picture of this size.
    ASSERT_EQ(decoded.width(), picture.width);
    ASSERT_EQ(decoded.height(), picture.height);
    ASSERT_NE(decoded.handle(), nullptr);

    BITMAP described{};
    // Asks GDI itself what the handle is, rather than trusting the sizes the owner reports. The
    // call returns the number of bytes it filled in, which for a BITMAP is the size of the
    // structure.
    ASSERT_EQ(GetObjectA(decoded.handle(), sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.bmWidth, picture.width);
    EXPECT_EQ(described.bmHeight, picture.height);
    EXPECT_EQ(described.bmBitsPixel, 32);

    for (const PictureSample& s : picture.samples) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0x2B2C31 is 43,
        // 44, 49, the sample in the middle of mouse.jpg.
        const std::uint32_t rgb = decoded.pixel(s.x, s.y);
        // With a tolerance of 8, an expected 43 accepts 35 to 51. This leaves room for rounding
        // but not for a mirrored picture, where the cap's 0 would meet the wall's 251.
        EXPECT_NEAR(static_cast<int>((rgb >> 16) & 0xFF), s.red, kSampleTolerance);
        EXPECT_NEAR(static_cast<int>((rgb >> 8) & 0xFF), s.green, kSampleTolerance);
        EXPECT_NEAR(static_cast<int>(rgb & 0xFF), s.blue, kSampleTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, WicPictures, ::testing::ValuesIn(program_pictures()),
                         [](const auto& info) { return file_test_name(info.param.file); });

// ---- data that must fail ----

// The offset of the first marker 0xFF <code>, or 0 when there is none.
std::size_t marker(const Bytes& data, std::uint8_t code) {
    // Adding to i instead of subtracting from the size matters: the size is unsigned, and size() -
    // 1 would wrap round for empty data.
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == code) return i;
    // Marks the test as failed but lets it run on, so the 0 returned is only a usable number and
    // not a position found.
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kBaselineFrame = 0xC0;
constexpr std::uint8_t kProgressiveFrame = 0xC2;
// Opens a table segment; the two bytes after the marker give the segment's length, which two of
// the cases below falsify.
constexpr std::uint8_t kQuantisationTable = 0xDB;

Bytes cut(const char* name, double fraction) {
    Bytes data = resource(name);
    // The fractions used are below 1, so this only shortens the data; the result is rounded down
    // to whole bytes.
    data.resize(static_cast<std::size_t>(static_cast<double>(data.size()) * fraction));
    return data;
}

Bytes with_zero_height(const char* name, std::uint8_t frame) {
    Bytes data = resource(name);
    const std::size_t at = marker(data, frame);
    // SOF: marker (2), length (2), precision (1), height (2), width (2) ...
    data[at + 5] = 0;
    data[at + 6] = 0;
    return data;
}

struct DamageCase {
    const char* name;
    // Called inside the test, so that a missing resource or marker is reported against the case
    // that needed it.
    std::function<Bytes()> data;
    const char* reason;  // part of the message
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.name; }

class WicDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(WicDamaged, FailsWithTheReason) {
    const DamageCase& c = GetParam();
    const Bytes data = c.data();
    try {
        const DibSection decoded = decode_jpeg(data);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test through GoogleTest.
        ADD_FAILURE() << "decoded into " << decoded.width() << "x" << decoded.height();
    } catch (const EJpegDecodeError& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the fixed sentence.
        EXPECT_EQ(message.rfind("The picture cannot be decoded: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data, WicDamaged,
    ::testing::Values(
        DamageCase{"empty", [] { return Bytes(); }, "not JPEG data"},
        DamageCase{"gif_header",
                   [] {
                       // A complete GIF header: the six-byte signature and a seven-byte screen
                       // descriptor for a picture of 1 by 1.
                       return Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0});
                   },
                   "not JPEG data"},
        DamageCase{"png_picture", [] { return resource("penrelay.png"); }, "not JPEG data"},
        DamageCase{"header_only",
                   [] {
                       Bytes data = resource("mouse.jpg");
                       data.resize(marker(data, kStartOfScan));
                       return data;
                   },
                   "cut short"},
        DamageCase{"baseline_cut_short", [] { return cut("mouse.jpg", 0.7); }, "cut short"},
        DamageCase{"progressive_cut_short", [] { return cut("workbench.jpg", 0.5); }, "cut short"},
        DamageCase{"progressive_cut_in_last_scan", [] { return cut("workbench.jpg", 0.97); }, "cut short"},
        DamageCase{"end_marker_missing",
                   [] {
                       Bytes data = resource("workbench-mirrored.jpg");
                       // Takes off the two bytes of the end marker and leaves the picture data
                       // before it, so the decoder must insist on the marker itself.
                       data.resize(data.size() - 2);
                       return data;
                   },
                   "cut short"},
        DamageCase{"segment_longer_than_the_data",
                   [] {
                       Bytes data = resource("mouse.jpg");
                       const std::size_t at = marker(data, kQuantisationTable);
                       // Changes the high byte of the length, which makes it at least 0xFF00, or
                       // 65280. The case relies on mouse.jpg having fewer bytes than that left
                       // after the table's marker.
                       data[at + 2] = 0xFF;
                       return data;
                   },
                   "cut short (in segment 0xDB)"},
        DamageCase{"segment_length_below_two",
                   [] {
                       Bytes data = resource("mouse.jpg");
                       const std::size_t at = marker(data, kQuantisationTable);
                       // Makes the length 1. A segment's length counts its own two bytes, so no
                       // real segment can have less than 2.
                       data[at + 2] = 0;
                       data[at + 3] = 1;
                       return data;
                   },
                   "damaged JPEG data"},
        DamageCase{"baseline_zero_height", [] { return with_zero_height("mouse.jpg", kBaselineFrame); },
                   "cannot be decoded"},
        DamageCase{"progressive_zero_height", [] { return with_zero_height("workbench.jpg", kProgressiveFrame); },
                   "cannot be decoded"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what is left behind ----

TEST(WicResources, OwnerDeletesItsBitmap) {
    // Kept outside the block so that the handle can still be asked about after its owner is gone.
    HBITMAP bitmap = nullptr;
    {
        const DibSection decoded = decode_jpeg(resource("workbench.jpg"));
        bitmap = decoded.handle();
        EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    }
    // GetObjectType gives 0 for a handle that no longer names an object. No other GDI object
    // should be made between the block and this check, since the handle's value could be used
    // again.
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "the bitmap outlived its owner";
}

// The count of the process's GDI objects, where the system keeps one.
DWORD gdi_objects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

TEST(WicResources, NoBitmapOutlivesItsOwnerOrAFailure) {
    const Bytes good = resource("workbench.jpg");
    const Bytes bad = cut("workbench.jpg", 0.97);
    { const DibSection warmUp = decode_jpeg(good); }
    // Taken after one decode, so that objects made once at first use and then kept are not
    // mistaken for a leak.
    const DWORD before = gdi_objects();
    if (before == 0) GTEST_SKIP() << "this system does not count GDI objects (GetGuiResources gives 0; Wine does)";
    for (int i = 0; i < 20; ++i) {
        { const DibSection decoded = decode_jpeg(good); }
        // The failing path must free what it made too, so each round has one success and one
        // failure.
        EXPECT_THROW(decode_jpeg(bad), EJpegDecodeError);
    }
    // Twenty rounds make a leak plain: one bitmap lost per round would leave the count 20 higher.
    EXPECT_EQ(gdi_objects(), before);
}

TEST(WicResources, ReleasedBitmapBelongsToTheCaller) {
    HBITMAP bitmap = nullptr;
    {
        DibSection decoded = decode_jpeg(resource("mouse.jpg"));
        // After this the owner holds nothing, so the end of the block must leave the bitmap alone,
        // and the test has to delete it itself.
        bitmap = decoded.release();
        EXPECT_EQ(decoded.handle(), nullptr);
    }
    BITMAP described{};
    // Succeeds only if the bitmap survived its former owner.
    ASSERT_EQ(GetObjectA(bitmap, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.bmWidth, 32);
    EXPECT_TRUE(DeleteObject(bitmap));
}

// ---- COM on the calling thread ----

enum class Apartment { None, SingleThreaded, MultiThreaded };

struct ApartmentCase {
    const char* name;
    Apartment before;
};

std::ostream& operator<<(std::ostream& os, const ApartmentCase& c) { return os << c.name; }

class WicOnAThread : public ::testing::TestWithParam<ApartmentCase> {};

// Each case runs on a thread of its own, whose COM state it sets up first;
// afterwards that state is what it was: asking for the same apartment again
// gives S_FALSE (already there), and a thread that had none still has none.
TEST_P(WicOnAThread, DecodesAndLeavesCOMAsItWas) {
    const Apartment before = GetParam().before;
    const Bytes data = resource("mouse.jpg");
    // Starts as a failure so that a worker that returns early, unable to set up COM, cannot pass
    // the last check; width stays 0 for the same reason.
    HRESULT again = E_FAIL;
    int width = 0;
    std::thread worker([&] {
        // For a thread without COM this choice serves only the question asked after decoding.
        const DWORD kind = before == Apartment::MultiThreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
        if (before != Apartment::None && FAILED(CoInitializeEx(nullptr, kind))) return;
        try {
            // The temporary owner is destroyed at the end of this statement, while the thread's
            // own COM setup still holds. An exception must not leave the thread function, which
            // would end the program, so a failure shows as width 0.
            width = decode_jpeg(data).width();
        } catch (const EJpegDecodeError&) {
        }
        // S_OK means that the thread had no COM, S_FALSE that the same apartment was still there.
        // Had decoding left another kind behind, the call would fail with RPC_E_CHANGED_MODE.
        again = CoInitializeEx(nullptr, kind);
        // S_FALSE counts as success and needs its own CoUninitialize. The next line balances the
        // setup at the start of the thread, which a case without COM did not make.
        if (SUCCEEDED(again)) CoUninitialize();
        if (before != Apartment::None) CoUninitialize();
    });
    // Must come before the checks: the worker writes width and again through references, and they
    // may be read only once it has ended.
    worker.join();
    EXPECT_EQ(width, 32);
    EXPECT_EQ(again, before == Apartment::None ? S_OK : S_FALSE);
}

INSTANTIATE_TEST_SUITE_P(States, WicOnAThread,
                         ::testing::Values(ApartmentCase{"without_com", Apartment::None},
                                           ApartmentCase{"single_threaded", Apartment::SingleThreaded},
                                           ApartmentCase{"multithreaded", Apartment::MultiThreaded}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
