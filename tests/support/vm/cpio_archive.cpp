#include "cpio_archive.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

void pad_to_four(std::string& bytes) { bytes.append((4 - bytes.size() % 4) % 4, '\0'); }

}  // namespace

void CpioArchive::add_folder(const std::string& name) { add_entry(name, S_IFDIR | 0755, {}); }

void CpioArchive::add_file(const std::string& name, const std::string& contents, std::uint32_t mode) {
    add_entry(name, S_IFREG | mode, contents);
}

void CpioArchive::add_entry(const std::string& name, std::uint32_t mode, const std::string& contents) {
    // Thirteen fields of eight hexadecimal digits: inode, mode, owner, group,
    // links, time, size, the device's and the node's major and minor numbers,
    // the length of the name with its closing zero, and a checksum (unused).
    const unsigned fields[13] = {next_inode_++,
                                 mode,
                                 0,
                                 0,
                                 (mode & S_IFDIR) != 0 ? 2u : 1u,
                                 0,
                                 static_cast<unsigned>(contents.size()),
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<unsigned>(name.size() + 1),
                                 0};
    bytes_ += "070701";
    for (const unsigned field : fields) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", field);
        bytes_ += hex;
    }
    bytes_ += name;
    bytes_ += '\0';
    pad_to_four(bytes_);
    bytes_ += contents;
    pad_to_four(bytes_);
}

std::string CpioArchive::finish() {
    add_entry("TRAILER!!!", 0, {});
    return std::move(bytes_);
}
