// A fresh folder under $TMPDIR (or /tmp) for one test, removed with
// everything in it when the object goes away.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Small whole-file helpers for tests; they fail the test on an error.
void write_text_file(const std::string& path, const std::string& contents);
std::string read_text_file(const std::string& path);
