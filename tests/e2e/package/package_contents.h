// What a Debian package holds, as dpkg-deb shows it, for the tests of ours.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The packages this build makes for its tests (tools/make-deb.sh): the
// program's, and the one that gives access to /dev/uinput.
std::string built_package();
std::string built_access_package();

struct PackagedFile {
    std::string path;   // absolute, as installed: "/usr/bin/penrelay"
    std::string mode;   // as ls shows it: "-rwxr-xr-x", "drwxr-xr-x"
    std::string owner;  // "root/root"
};

// Every entry of the package's data, folders too; empty when dpkg-deb fails
// (`error` then says why).
std::vector<PackagedFile> packaged_files(const std::string& package, std::string& error);

// The control file's fields (continuation lines joined with "\n").
std::map<std::string, std::string> control_fields(const std::string& package, std::string& error);

// Unpacks the package's data into `folder`; false with `error` when it cannot.
bool unpack(const std::string& package, const std::string& folder, std::string& error);

// The full path of a program found on PATH; nullopt when it is not there.
std::optional<std::string> program_on_path(const std::string& name);
