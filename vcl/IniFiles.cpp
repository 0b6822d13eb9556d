#include "vcl/IniFiles.h"

#include "platform/debug_log.h"
#include "platform/platform.h"
#include "platform/system_error_text.h"
#include "vcl/SysUtils.h"

namespace {

void say_settings(const std::string& text) { debug_log::write(debug_log::Settings, text); }

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder and those above it that are missing. A failure shows in the
// write that follows, which names the file.
void make_folders(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty() || exists(folder)) return;
    make_folders(ExtractFilePath(folder));
    if (!CreateDirectoryA(folder.c_str(), nullptr) && debug_log::on(debug_log::Settings))
        say_settings("cannot make the folder " + folder + ": " + last_error_text());
}

// "[config] Port"
std::string key_name(const std::string& section, const std::string& ident) { return "[" + section + "] " + ident; }

// Whether the file has the key; an absent key reads as the default.
bool has_key(const std::string& file, const std::string& section, const std::string& ident) {
    static const char absent[] = "\x01";
    char buffer[4];
    GetPrivateProfileStringA(section.c_str(), ident.c_str(), absent, buffer, sizeof buffer, file.c_str());
    return std::string(buffer) != absent;
}

void say_read(const TIniFile& file, const std::string& source, const std::string& section, const std::string& ident,
              const std::string& value) {
    const std::string key = key_name(section, ident);
    const bool fromDefaults = source != file.FileName;
    if (!exists(source)) {
        say_settings((fromDefaults ? "neither " + file.FileName + " nor the defaults " + source + " exists"
                                   : source + " does not exist") +
                     ": " + key + " is the default, '" + value + "'");
    } else if (!has_key(source, section, ident)) {
        say_settings(source + " has no " + key + ": the default, '" + value + "'");
    } else if (!fromDefaults) {
        say_settings("read " + key + " = '" + value + "' from " + source);
    } else {
        say_settings("read " + key + " = '" + value + "' from the defaults " + source + ", since " + file.FileName +
                     " does not exist yet");
    }
}

// One value as the profile functions give it into a buffer of `size`
// characters; `cut` tells whether the stored value is longer. The functions
// give no reliable sign of a cut (some fill the buffer without saying so), so
// a value that fills the buffer is read once more into a larger one.
std::string read_value(const std::string& file, const std::string& section, const std::string& ident,
                       const std::string& defaultValue, std::size_t size, bool& cut) {
    std::string buffer(size + 1, '\0');
    DWORD length = GetPrivateProfileStringA(section.c_str(), ident.c_str(), defaultValue.c_str(), buffer.data(),
                                            static_cast<DWORD>(size + 1), file.c_str());
    cut = length > size - 1;
    buffer.resize(length < size ? length : size - 1);
    return buffer;
}

}  // namespace

bool TIniFile::StoredBeyond(const std::string& section, const std::string& ident, const std::string& value) const {
    bool cut = false;
    return read_value(FileName, section, ident, "", value.size() + 1, cut) == value && cut;
}

bool TIniFile::HasOwnFile() const { return DefaultsFileName.empty() || exists(FileName); }

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
    const std::string& source = HasOwnFile() ? FileName : DefaultsFileName;
    bool cut = false;
    std::string value = read_value(source, section, ident, defaultValue, 2048, cut);
    if (cut)
        CutValues[key_name(section, ident)] = value;
    else
        CutValues.erase(key_name(section, ident));
    if (debug_log::on(debug_log::Settings)) say_read(*this, source, section, ident, value);
    return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    if (!HasOwnFile()) {
        make_folders(ExtractFilePath(FileName));
        // Defaults that are missing or cannot be read were not read either:
        // the file then starts empty.
        if (exists(DefaultsFileName)) {
            const bool copied = CopyFileA(DefaultsFileName.c_str(), FileName.c_str(), TRUE) != FALSE;
            if (debug_log::on(debug_log::Settings))
                say_settings(copied ? "started " + FileName + " as a copy of the defaults " + DefaultsFileName
                                    : "cannot start " + FileName + " as a copy of the defaults " + DefaultsFileName +
                                          ": " + last_error_text());
        }
    }
    const auto cut = CutValues.find(key_name(section, ident));
    if (cut != CutValues.end() && cut->second == value && StoredBeyond(section, ident, value)) {
        if (debug_log::on(debug_log::Settings))
            say_settings("left " + key_name(section, ident) + " as it is in " + FileName +
                         ": its value is longer than " + std::to_string(value.size()) +
                         " characters, which is all that was read of it");
        return;
    }
    if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), value.c_str(), FileName.c_str())) {
        if (debug_log::on(debug_log::Settings))
            say_settings("cannot write " + key_name(section, ident) + " to " + FileName + ": " + last_error_text());
        throw Exception("Unable to write to " + FileName);
    }
    if (debug_log::on(debug_log::Settings))
        say_settings("wrote " + key_name(section, ident) + " = '" + value + "' to " + FileName);
}
