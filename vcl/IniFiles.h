// Settings files through the profile functions of the platform.
#pragma once

#include <string>

// Bound to one file for its whole life; holds nothing but the path. Creating
// it neither opens nor checks the file: every call reads or writes it afresh.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FileName(std::move(fileName)) {}

    // The value, up to 2047 characters; the default for a missing file,
    // section or key; an empty text for a key present with an empty value.
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;

    // Written to disk before it returns. Raises Exception "Unable to write to
    // <FileName>" when the file cannot be written.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);

    const std::string FileName;
};
