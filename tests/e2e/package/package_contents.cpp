/*
 * Runs dpkg-deb as a child process and turns its text output into strings, lists and maps for the
 * tests. The three package queries share one runner, which looks the tool up on PATH through the
 * shell at each call. A failure comes back as an empty container or false, with its reason in
 * `error`; success leaves `error` untouched, so callers go by the result.
 */
#include "package_contents.h"

#include "run_process.h"

#include <sstream>

std::string built_package() { return PENRELAY_PACKAGE; }
std::string built_access_package() { return PENRELAY_ACCESS_PACKAGE; }

std::optional<std::string> program_on_path(const std::string& name) {
    // The name reaches sh as $0 rather than inside the script text, so a space or quote in it
    // stays part of one word.
    const ProcessResult found = run_process({"/bin/sh", "-c", "command -v \"$0\"", name});
    if (found.exitStatus != 0 || found.out.empty()) return std::nullopt;
    return found.out.substr(0, found.out.find('\n'));
}

namespace {

// dpkg-deb with the arguments; nullopt with `error` when it cannot run or fails.
std::optional<ProcessResult> dpkg_deb(const std::vector<std::string>& arguments, std::string& error) {
    const auto program = program_on_path("dpkg-deb");
    if (!program) {
        error = "dpkg-deb is not installed";
        return std::nullopt;
    }
    std::vector<std::string> argv{*program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult result = run_process(argv);
    if (result.exitStatus != 0) {
        error = "dpkg-deb " + arguments.front() + " failed: " + result.err;
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::vector<PackagedFile> packaged_files(const std::string& package, std::string& error) {
    const auto listed = dpkg_deb({"--contents", package}, error);
    if (!listed) return {};
    // "-rwxr-xr-x root/root    335048 2026-12-23 16:12 ./usr/bin/penrelay"
    std::vector<PackagedFile> files;
    std::istringstream lines(listed->out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        PackagedFile file;
        std::string size, date, time, path;
        fields >> file.mode >> file.owner >> size >> date >> time >> path;
        // "./usr/bin/" becomes "/usr/bin"; the archive's root, "./", becomes "/" and keeps its
        // slash because of the size test.
        if (path.starts_with(".")) path.erase(0, 1);
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        file.path = path;
        files.push_back(file);
    }
    return files;
}

std::map<std::string, std::string> control_fields(const std::string& package, std::string& error) {
    const auto shown = dpkg_deb({"--field", package}, error);
    if (!shown) return {};
    std::map<std::string, std::string> fields;
    std::string last;
    std::istringstream lines(shown->out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(" ") && !last.empty()) {
            fields[last] += "\n" + line;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            last = line.substr(0, colon);
            // "Version: 1.2" has its colon at 7, so the value starts at 9. For "Depends:" the cut
            // is at 8, the line's length, which substr accepts and answers with an empty value.
            fields[last] = line.substr(colon + (line.size() > colon + 1 && line[colon + 1] == ' ' ? 2 : 1));
        }
    }
    return fields;
}

bool unpack(const std::string& package, const std::string& folder, std::string& error) {
    return dpkg_deb({"--extract", package, folder}, error).has_value();
}
