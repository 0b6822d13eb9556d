/*
 * Finds a kernel in a folder and works out which module files must be loaded, and in what order.
 * in_folder checks the layout and fills in the paths; module_files then reads modules.dep under
 * modules_dir and walks the needs of the modules asked for. Names are compared with "-" turned
 * into "_", while paths keep their spelling.
 */
#include "vm_kernel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// "kernel/fs/9p/9p.ko" -> "9p"; modprobe takes - and _ alike.
std::string module_name(const std::string& path) {
    std::string name = fs::path(path).stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

}  // namespace

std::optional<VmKernel> VmKernel::in_folder(const std::string& folder, std::string& why) {
    std::error_code error;
    VmKernel kernel;
    // With the error code a missing boot folder gives an empty listing instead of an exception,
    // and so ends in the reason given below.
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "boot", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vmlinuz-", 0) == 0) {
            kernel.image = entry.path().string();
            // Skips the 8 characters of "vmlinuz-": "vmlinuz-6.1.0-59-amd64" gives
            // "6.1.0-59-amd64", which also names the modules' folder.
            kernel.version = name.substr(8);
        }
    }
    if (kernel.image.empty()) {
        why = "no kernel image in " + folder + "/boot";
        return std::nullopt;
    }
    kernel.modules_dir = folder + "/lib/modules/" + kernel.version;
    // Checked here so that the caller gets a reason early; module_files reads the file without
    // testing that it opened.
    if (!fs::exists(kernel.modules_dir + "/modules.dep")) {
        why = "no " + kernel.modules_dir + "/modules.dep";
        return std::nullopt;
    }
    return kernel;
}

std::vector<std::string> VmKernel::module_files(const std::vector<std::string>& names) const {
    // modules.dep: "kernel/a/b.ko: kernel/c.ko kernel/d.ko", each module's
    // file and every file it needs, directly or not.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> modules;
    std::ifstream dep(modules_dir + "/modules.dep");
    for (std::string line; std::getline(dep, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string file = line.substr(0, colon);
        std::istringstream rest(line.substr(colon + 1));
        std::vector<std::string> needs;
        for (std::string need; rest >> need;) needs.push_back(need);
        modules[module_name(file)] = {file, needs};
    }
    std::vector<std::string> order;
    std::set<std::string> placed;
    // Depth first: what a module needs goes before it.
    auto place = [&](auto& self, const std::string& file) -> void {
        if (placed.count(file) != 0) return;
        // Marked before its needs are visited, so a file shared by several modules is listed once
        // and a circle of needs would still end.
        placed.insert(file);
        const auto found = modules.find(module_name(file));
        if (found != modules.end())
            for (const std::string& need : found->second.second) self(self, need);
        // Added after its needs. If "9pnet_virtio" and "9p" both need "9pnet" and are asked for in
        // that order, the result is 9pnet, 9pnet_virtio, 9p.
        order.push_back(modules_dir + "/" + file);
    };
    for (const std::string& name : names) {
        std::string wanted = name;
        std::replace(wanted.begin(), wanted.end(), '-', '_');
        const auto found = modules.find(wanted);
        // Thrown for the names asked for; a needed file without a line of its own is still listed,
        // just with no needs.
        if (found == modules.end()) throw std::runtime_error("no module " + name + " in " + modules_dir);
        place(place, found->second.first);
    }
    return order;
}
