// penrelay.exe as the loader sees it, read from the file itself: its PE
// headers say it is a 64-bit program of the GUI subsystem (no console
// window), and its import tables name only DLLs that the system has, so
// that the executable needs nothing beside it. (The end-to-end tests run a
// copy alone in a folder: tests/e2e_win32/penrelay.)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

class PeImage {
public:
    explicit PeImage(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The headers, or null when the file is no 64-bit PE image.
    const IMAGE_NT_HEADERS64* headers() const {
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0) return nullptr;
        const auto* nt = at<IMAGE_NT_HEADERS64>(static_cast<std::size_t>(dos->e_lfanew));
        if (nt == nullptr || nt->Signature != IMAGE_NT_SIGNATURE ||
            nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            return nullptr;
        return nt;
    }

    // The DLLs named by the import table (and by the delay-load one), as
    // they are spelt there.
    std::vector<std::string> imported_dlls(int directory) const {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& table = headers()->OptionalHeader.DataDirectory[directory];
        if (table.VirtualAddress == 0) return names;
        std::optional<std::size_t> entry = offset_of(table.VirtualAddress);
        const bool delayed = directory == IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT;
        const std::size_t size = delayed ? sizeof(IMAGE_DELAYLOAD_DESCRIPTOR) : sizeof(IMAGE_IMPORT_DESCRIPTOR);
        for (; entry; entry = *entry + size) {
            DWORD nameRva = 0;
            if (delayed) {
                const auto* d = at<IMAGE_DELAYLOAD_DESCRIPTOR>(*entry);
                if (d == nullptr || d->DllNameRVA == 0) break;
                nameRva = d->DllNameRVA;
            } else {
                const auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(*entry);
                if (d == nullptr || d->Name == 0) break;
                nameRva = d->Name;
            }
            const std::optional<std::size_t> name = offset_of(nameRva);
            if (!name) {
                names.push_back("(a name outside the file)");
                break;
            }
            names.push_back(text_at(*name));
        }
        return names;
    }

private:
    template <typename T>
    const T* at(std::size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return nullptr;
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }

    std::string text_at(std::size_t offset) const {
        const auto end = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.end(), '\0');
        return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), end);
    }

    // Where in the file an address of the loaded image lies.
    std::optional<std::size_t> offset_of(DWORD rva) const {
        const IMAGE_NT_HEADERS64* nt = headers();
        const std::size_t first = reinterpret_cast<const char*>(IMAGE_FIRST_SECTION(nt)) - bytes_.data();
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const auto* section = at<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER));
            if (section == nullptr) break;
            const DWORD length = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
            if (rva >= section->VirtualAddress && rva - section->VirtualAddress < length) {
                const std::size_t offset = section->PointerToRawData + (rva - section->VirtualAddress);
                if (offset < bytes_.size()) return offset;
            }
        }
        return std::nullopt;
    }

    std::vector<char> bytes_;
};

std::string system_folder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return folder;
}

TEST(PenrelayExe, IsA64BitProgramOfTheGuiSubsystem) {
    const PeImage image(PENRELAY_EXE);
    const IMAGE_NT_HEADERS64* nt = image.headers();
    ASSERT_NE(nt, nullptr) << PENRELAY_EXE << " is no 64-bit PE image";
    EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_NE(nt->FileHeader.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE, 0);
    EXPECT_EQ(nt->FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(PenrelayExe, ImportsOnlyDllsOfTheSystem) {
    const PeImage image(PENRELAY_EXE);
    ASSERT_NE(image.headers(), nullptr);
    const std::vector<std::string> imported = image.imported_dlls(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_FALSE(imported.empty()) << "no import table";
    // The C++ runtime of the compiler is linked in, not beside the program.
    const std::vector<std::string> runtime = {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"};
    std::vector<std::string> all = imported;
    for (const std::string& name : image.imported_dlls(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT)) all.push_back(name);
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(std::count(runtime.begin(), runtime.end(), lower), 0) << "a runtime DLL of the compiler";
        EXPECT_NE(GetFileAttributesA((system_folder() + "\\" + name).c_str()), INVALID_FILE_ATTRIBUTES)
            << "not in " << system_folder();
    }
}

}  // namespace
