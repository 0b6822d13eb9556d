#include "vcl/IniFiles.h"

#include "platform/platform.h"
#include "vcl/SysUtils.h"

namespace {

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder and those above it that are missing. A failure shows in the
// write that follows, which names the file.
void make_folders(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty() || exists(folder)) return;
    make_folders(ExtractFilePath(folder));
    CreateDirectoryA(folder.c_str(), nullptr);
}

}  // namespace

bool TIniFile::HasOwnFile() const { return DefaultsFileName.empty() || exists(FileName); }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
    const std::string& source = HasOwnFile() ? FileName : DefaultsFileName;
    char buffer[2048];
    DWORD length = GetPrivateProfileStringA(section.c_str(), ident.c_str(), defaultValue.c_str(), buffer,
                                            sizeof buffer, source.c_str());
    return std::string(buffer, length);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    if (!HasOwnFile()) {
        make_folders(ExtractFilePath(FileName));
        // Defaults that are missing or cannot be read were not read either:
        // the file then starts empty.
        if (exists(DefaultsFileName)) CopyFileA(DefaultsFileName.c_str(), FileName.c_str(), TRUE);
    }
    if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), value.c_str(), FileName.c_str()))
        throw Exception("Unable to write to " + FileName);
}
