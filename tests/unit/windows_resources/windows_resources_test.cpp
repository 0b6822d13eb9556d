// The resources of the Windows program, read back from each built executable
// that carries them with the system's own readers: the version block
// (GetFileVersionInfoA, VerQueryValueA), the application icon (FindResourceA,
// LoadImageA, ExtractIconExA) and the manifest, and what the manifest gives a
// running process; and the version block of penrelay-trace.exe, its own.
#include "platform/platform.h"
#include "run_process.h"
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the version block, the icon and the manifest back from built executables and compares them
// with values written out here. The paths come from compile-time macros, joined by '|', and become
// the parameters of three suites, so each check runs once per executable. Icon and manifest tests
// get at the resources through ResourceModule, while the version tests give the path to the
// version API. The last test alone starts a program, to see what the manifest does to a live
// process.
std::vector<std::string> split_paths(const char* joined) {
    std::vector<std::string> paths;
    std::stringstream list(joined);
    std::string path;
    while (std::getline(list, path, '|')) paths.push_back(path);
    return paths;
}

// The executables with the program's icon and manifest; those with a version block.
std::vector<std::string> carriers() { return split_paths(RESOURCE_CARRIERS); }
std::vector<std::string> version_carriers() { return split_paths(VERSION_CARRIERS); }

// Turns "out/penrelay-trace.exe" into "penrelay_trace". The folder goes first, so a dot in a
// folder name does no harm, and hyphens are replaced because GoogleTest does not allow them in
// parameter names. expected_strings() also compares against this result, hence the underscore
// there.
std::string stem(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Two executables with the same stem in one list would get the same test name, which GoogleTest
// rejects.
std::string carrier_name(const ::testing::TestParamInfo<std::string>& info) { return stem(info.param); }

// The executable loaded as data: its resources, none of its code.
class ResourceModule {
public:
    // A failed load leaves a null handle and is not reported here. Check get() before calling
    // bytes(), because FindResourceA takes a null module to mean the running test program itself.
    explicit ResourceModule(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ResourceModule() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    // A copy would free the same module a second time.
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HMODULE get() const { return module_; }

    // The bytes of one resource, empty when there is none.
    std::string bytes(const char* name, const char* type) const {
        const HRSRC found = FindResourceA(module_, name, type);
        if (found == nullptr) return {};
        const HGLOBAL loaded = LoadResource(module_, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (data == nullptr) return {};
        // The data lies inside the loaded module, so it is copied out and stays valid after the
        // module is freed. The size is passed because icon data contains zero bytes.
        return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
    }

private:
    HMODULE module_;
};

// ---- the version block ----

class VersionBlock : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(GetParam().c_str(), &ignored);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // filled block.
        ASSERT_GT(size, 0u) << GetParam() << " has no version block (error " << GetLastError() << ")";
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(GetParam().c_str(), 0, size, block.data()));
    }

    // The value under `key`, or nullopt when the block has none.
    std::optional<std::string> text(const std::string& name) {
        void* value = nullptr;
        UINT length = 0;
        // The key is language 0809 followed by code page 04E4, both in hexadecimal; 0x04E4 is
        // 1252. It has to agree with the pair that the Translation test expects, or each lookup
        // comes back empty.
        const std::string key = "\\StringFileInfo\\080904E4\\" + name;
        if (!VerQueryValueA(block.data(), key.c_str(), &value, &length) || value == nullptr) return std::nullopt;
        // VerQueryValueA returns a pointer into block; the copy ends at the terminating zero and
        // no longer depends on it.
        return std::string(static_cast<const char*>(value));
    }

    std::vector<char> block;
};

TEST_P(VersionBlock, FixedPartGivesVersionOneZeroOneZeroOfAnApplication) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    // The mask says which flag bits are valid; the others are left out of the comparison.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug, pre-release or patched flags";
}

TEST_P(VersionBlock, IsInEnglishOfTheUnitedKingdomWithCodePage1252) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // One translation is two 16-bit words, language and then code page, so four bytes mean exactly
    // one pair.
    ASSERT_EQ(length, 4u) << "one language";
    const auto* pair = static_cast<const WORD*>(value);
    EXPECT_EQ(pair[0], 0x0809);
    EXPECT_EQ(pair[1], 1252);
}

struct VersionEntry {
    const char* name;
    const char* value;
};

// What each executable's block says: the trace tool has its own, the
// program's stand-in carries the program's.
std::vector<VersionEntry> expected_strings(const std::string& carrier) {
    // The version macro must be a string literal, since ".0" is joined to it by the compiler.
    if (stem(carrier) == "penrelay_trace")
        return {
            {"FileVersion", PROJECT_VERSION_TEXT ".0"},
            {"ProductVersion", PROJECT_VERSION_TEXT ".0"},
            {"ProductName", "Penrelay"},
            {"InternalName", "penrelay-trace"},
            {"FileDescription", "Penrelay trace tool"},
            {"OriginalFilename", "penrelay-trace.exe"},
            {"CompanyName", "The Penrelay developers"},
            {"LegalCopyright", "Copyright (C) 2026 The Penrelay developers"},
        };
    return {
        {"FileVersion", "1.0.1.0"},
        {"ProductVersion", "1.0.0.0"},
        {"ProductName", "Penrelay"},
        {"InternalName", "Penrelay"},
        {"FileDescription", "Penrelay, interface for PDA graphics tablet"},
        {"OriginalFilename", "penrelay.exe"},
        {"CompanyName", "The Penrelay developers"},
        {"LegalCopyright", "Copyright (C) 2026 The Penrelay developers"},
    };
}

TEST_P(VersionBlock, StringsNameTheProgram) {
    for (const VersionEntry& e : expected_strings(GetParam())) {
        SCOPED_TRACE(e.name);
        // A missing entry turns into "(none)", so it fails as a readable difference.
        EXPECT_EQ(text(e.name).value_or("(none)"), e.value);
    }
    // Only the word "pointer" is required, in lower case; the rest of the comment text may change
    // freely.
    const std::string comments = text("Comments").value_or("");
    EXPECT_NE(comments.find("pointer"), std::string::npos) << "Comments: " << comments;
}

// The build's own version and the one Windows shows cannot drift apart.
TEST_P(VersionBlock, FileVersionIsTheBuildsVersion) {
    EXPECT_EQ(text("FileVersion").value_or(""), std::string(PROJECT_VERSION_TEXT) + ".0");
}

INSTANTIATE_TEST_SUITE_P(Carriers, VersionBlock, ::testing::ValuesIn(version_carriers()), carrier_name);

// ---- the icon ----

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    // Packed to 2, the entry takes 4 + 4 + 4 + 2 = 14 bytes, as it is stored in the resource.
    // Natural alignment would pad it to 16 and break the size check and any step to a following
    // entry.
    WORD id;
};
struct IconGroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

struct IconPixel {
    const char* what;
    int x, y;
    // When set, the three colour values are not used and the pixel's colour is expected to be
    // black.
    bool transparent;
    BYTE red, green, blue;
};

// Points of the drawing (tools/draw-pictures.cpp, draw_icon) in its palette.
const IconPixel kIconPixels[] = {
    {"background", 0, 0, true, 0, 0, 0},    {"outline", 5, 3, false, 0, 0, 0},
    {"body", 8, 4, false, 64, 64, 64},      {"screen", 10, 8, false, 128, 224, 255},
    {"stroke", 16, 10, false, 0, 64, 128},  {"red button", 14, 24, false, 192, 0, 0},
    {"stylus", 22, 21, false, 255, 255, 0}, {"stylus tip", 29, 30, false, 255, 160, 0},
};

// The icon's colour and mask bitmaps as 32-bit rows, top row first.
struct IconBits {
    // Zero sizes and empty vectors stand for bits that could not be read; expect_drawing() checks
    // for both before it indexes.
    int width = 0, height = 0;
    std::vector<std::uint32_t> colour, mask;
};

std::vector<std::uint32_t> dib_bits(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, so pixel (x, y) is found at y * width + x. At
    // 32 bits a pixel the rows need no padding, and the buffer is exactly width times height.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read counts as a failure, so that no half-filled picture is compared.
    if (rows != height) bits.clear();
    return bits;
}

IconBits icon_bits(HICON icon) {
    IconBits result;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return result;
    BITMAP colour{};
    // An icon in black and white has no colour bitmap, and the result then stays empty.
    if (info.hbmColor != nullptr && GetObjectA(info.hbmColor, sizeof colour, &colour) == sizeof colour) {
        result.width = colour.bmWidth;
        result.height = colour.bmHeight;
        result.colour = dib_bits(info.hbmColor, result.width, result.height);
        result.mask = dib_bits(info.hbmMask, result.width, result.height);
    }
    // GetIconInfo creates both bitmaps for the caller, who must delete them; the icon itself still
    // belongs to whoever passed it in.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return result;
}

void expect_drawing(HICON icon) {
    const IconBits bits = icon_bits(icon);
    // A failed ASSERT leaves only this helper, so the calling test still goes on to destroy its
    // icon. The size must be settled first because the index below assumes rows of 32.
    ASSERT_EQ(bits.width, 32);
    ASSERT_EQ(bits.height, 32);
    ASSERT_FALSE(bits.colour.empty());
    ASSERT_FALSE(bits.mask.empty());
    for (const IconPixel& p : kIconPixels) {
        SCOPED_TRACE(p.what);
        // The stroke at (16, 10) is element 10 * 32 + 16 = 336.
        const std::size_t at = static_cast<std::size_t>(p.y) * 32 + static_cast<std::size_t>(p.x);
        // The top byte is no part of the colour and is dropped.
        const std::uint32_t colour = bits.colour[at] & 0xFFFFFFu;
        // The one-bit mask was widened to 32 bits, so a set bit reads as white, and white means
        // that the screen shows through.
        const bool masked = (bits.mask[at] & 0xFFFFFFu) == 0xFFFFFFu;
        EXPECT_EQ(masked, p.transparent);
        // The stroke's 0, 64, 128 becomes 0x004080. A transparent pixel must be black because its
        // colour is combined with the screen by exclusive or, and another value would tint what
        // lies behind.
        const std::uint32_t expected = p.transparent ? 0u
                                                     : (static_cast<std::uint32_t>(p.red) << 16) |
                                                           (static_cast<std::uint32_t>(p.green) << 8) | p.blue;
        EXPECT_EQ(colour, expected) << std::hex << "at " << std::dec << p.x << "," << p.y;
    }
}

class ApplicationIcon : public ::testing::TestWithParam<std::string> {};

TEST_P(ApplicationIcon, MainIconIsOne32By32ImageIn16Colours) {
    const ResourceModule module(GetParam());
    ASSERT_NE(module.get(), nullptr) << GetLastError();
    const std::string group = module.bytes("MAINICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    // The size is checked before the casts, so that header and first entry lie within the data.
    ASSERT_GE(group.size(), sizeof(IconGroupHeader) + sizeof(IconGroupEntry));
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    EXPECT_EQ(header->type, 1);
    ASSERT_EQ(header->count, 1);
    const auto* entry = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
    EXPECT_EQ(entry->width, 32);
    EXPECT_EQ(entry->height, 32);
    // 16 colours and 4 bits a pixel say the same thing twice, as 2 to the power of 4 is 16. The
    // group holds only this description; the pixels are in a resource of their own.
    EXPECT_EQ(entry->colours, 16);
    EXPECT_EQ(entry->bitsPerPixel, 4);
}

TEST_P(ApplicationIcon, LoadImageGivesTheDrawing) {
    const ResourceModule module(GetParam());
    ASSERT_NE(module.get(), nullptr) << GetLastError();
    // Loaded without LR_SHARED, the icon belongs to the test, which destroys it below.
    const auto icon = static_cast<HICON>(LoadImageA(module.get(), "MAINICON", IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << GetLastError();
    expect_drawing(icon);
    DestroyIcon(icon);
}

// The shell shows a program's first icon: it must be this one.
TEST_P(ApplicationIcon, IsTheFirstIconOfTheFile) {
    // Index -1 with no arrays extracts nothing and returns the number of icons.
    EXPECT_EQ(ExtractIconExA(GetParam().c_str(), -1, nullptr, nullptr, 0), 1u) << "one icon in the file";
    HICON large = nullptr;
    // Index 0 is the first icon in the file. It comes in the system's large icon size, which has
    // to be 32 by 32 for expect_drawing() to accept it.
    ASSERT_EQ(ExtractIconExA(GetParam().c_str(), 0, &large, nullptr, 1), 1u);
    ASSERT_NE(large, nullptr);
    expect_drawing(large);
    DestroyIcon(large);
}

INSTANTIATE_TEST_SUITE_P(Carriers, ApplicationIcon, ::testing::ValuesIn(carriers()), carrier_name);

// ---- the manifest ----

std::string lower(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The element that mentions `needle`, from its '<' to its '>'.
std::string element_with(const std::string& xml, const std::string& needle) {
    // Only the first mention counts. With needle "b" in <a><b c="1"/>, the search back finds the
    // second '<' and the result is <b c="1"/>. Without a match the result is empty, which makes
    // the callers' checks fail.
    const std::size_t at = xml.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t open = xml.rfind('<', at);
    const std::size_t close = xml.find('>', at);
    if (open == std::string::npos || close == std::string::npos) return {};
    return xml.substr(open, close - open + 1);
}

class Manifest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const ResourceModule module(GetParam());
        ASSERT_NE(module.get(), nullptr) << GetLastError();
        // bytes() returns a copy, so xml outlives the module, which is freed when SetUp ends.
        xml = module.bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // the process's manifest, RT_MANIFEST
        ASSERT_FALSE(xml.empty()) << "no manifest";
    }
    std::string xml;
};

TEST_P(Manifest, AsksForCommonControlsSix) {
    // The quotation marks are part of the needle, so a longer name that merely contains this one
    // does not match.
    const std::string controls = element_with(xml, "\"Microsoft.Windows.Common-Controls\"");
    ASSERT_FALSE(controls.empty()) << xml;
    // Version and token are looked for in this one element, so the version of another assembly in
    // the manifest cannot satisfy the check.
    EXPECT_NE(controls.find("version=\"6.0.0.0\""), std::string::npos) << controls;
    EXPECT_NE(controls.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << controls;
}

TEST_P(Manifest, RunsAsTheInvoker) {
    const std::string level = element_with(xml, "requestedExecutionLevel");
    EXPECT_NE(level.find("level=\"asInvoker\""), std::string::npos) << level;
}

// The windows are laid out in 96-dpi pixels; Windows is to scale them.
TEST_P(Manifest, DeclaresNoDpiAwareness) {
    // Element names in XML keep their case, so the text is lowered first to catch each spelling.
    const std::string text = lower(xml);
    // This also matches the start of "<dpiawareness"; the search for ":dpiaware" covers names with
    // a namespace prefix.
    EXPECT_EQ(text.find("<dpiaware"), std::string::npos);
    EXPECT_EQ(text.find("<dpiawareness"), std::string::npos);
    EXPECT_EQ(text.find(":dpiaware"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Carriers, Manifest, ::testing::ValuesIn(carriers()), carrier_name);

// What the loader made of the manifest in a running process: the common
// controls come from the side-by-side store (version 6; the older ones are
// in the system folder), and the process is left to Windows' scaling.
TEST(ManifestInEffect, ProcessGetsCommonControlsSixAndIsNotDpiAware) {
    const ProcessResult run = run_process({STAND_IN});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // The case of the folder names in the printed path can vary, so it is lowered before the
    // search.
    const std::string out = lower(run.out);
    EXPECT_NE(out.find("\\winsxs\\"), std::string::npos) << run.out;
    // A side-by-side folder name joins the assembly's name, key token and version with
    // underscores, so this finds version 6.0 with the same token that the manifest asks for.
    EXPECT_NE(out.find("common-controls_6595b64144ccf1df_6.0."), std::string::npos) << run.out;
    // The expected answer is false on Windows and true under Wine, which selects the line
    // "dpi-aware 0" or "dpi-aware 1".
    const bool aware =
        windows_or_wine(false, true, "Wine reports every process as DPI aware, with a manifest or without");
    EXPECT_NE(run.out.find(aware ? "dpi-aware 1" : "dpi-aware 0"), std::string::npos) << run.out;
}

}  // namespace
