// An initramfs as the kernel unpacks it: a cpio archive in the "newc"
// format, built in memory from folders, files and programs.
#pragma once

#include <cstdint>
#include <string>

class CpioArchive {
public:
    void add_folder(const std::string& name);
    // A regular file with `contents`; mode 0755 for a program.
    void add_file(const std::string& name, const std::string& contents, std::uint32_t mode = 0644);
    // The archive with its closing entry, ready to be written out.
    std::string finish();

private:
    void add_entry(const std::string& name, std::uint32_t mode, const std::string& contents);

    std::string bytes_;
    std::uint32_t next_inode_ = 1;
};
