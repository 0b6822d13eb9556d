// Debian's kernel image and its modules as tools/install-deps.sh
// --vm-kernel leaves them in a folder: boot/vmlinuz-VERSION and
// lib/modules/VERSION with modules.dep.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct VmKernel {
    std::string image;        // boot/vmlinuz-VERSION
    std::string version;      // e.g. 6.1.0-59-amd64
    std::string modules_dir;  // lib/modules/VERSION

    // The kernel in `folder`, or nothing with the reason in `why`.
    static std::optional<VmKernel> in_folder(const std::string& folder, std::string& why);

    // The files of the modules `names` (as modprobe takes them) and of all
    // they need, in an order in which each comes after what it needs.
    // Throws std::runtime_error for a module that is not there.
    std::vector<std::string> module_files(const std::vector<std::string>& names) const;
};
