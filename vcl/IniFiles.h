// Settings files through the profile functions of the platform.
#pragma once

#include <map>
#include <string>

// Where a program's settings are read and written (settings_files() in
// vcl/ExecutablePaths.h decides it).
struct SettingsFiles {
    // Read while it exists, and the one written.
    std::string File;
    // Read instead while File does not exist, and the start of File when it
    // is first written: settings shipped with the program. Empty for none.
    std::string Defaults;
};

// Bound to its files for its whole life; holds their paths, and the values it
// read cut short. Creating it neither opens nor checks a file: every call
// reads or writes afresh.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FileName(std::move(fileName)) {}
    explicit TIniFile(SettingsFiles files)
        : FileName(std::move(files.File)), DefaultsFileName(std::move(files.Defaults)) {}

    // The value, up to 2047 characters; the default for a missing file,
    // section or key; an empty text for a key present with an empty value.
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;

    // Written to disk before it returns. Raises Exception "Unable to write to
    // <FileName>" when the file cannot be written. The first write of a file
    // with defaults makes its folders (the user's alone) and starts it as a
    // copy of the defaults, so that nothing of them is lost. A value that
    // ReadString gave cut short, written back as it was given, leaves the
    // stored line as it is rather than cutting it there too.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);

    const std::string FileName;
    const std::string DefaultsFileName;

private:
    bool HasOwnFile() const;
    // Whether `value` is the start of a longer value stored for the key.
    bool StoredBeyond(const std::string& section, const std::string& ident, const std::string& value) const;

    // The values ReadString gave cut short, by "[section] ident".
    mutable std::map<std::string, std::string> CutValues;
};
