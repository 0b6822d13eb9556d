// The table of the settings' places: which settings file the program reads
// and which it writes, and what each file holds afterwards, for a folder of
// the executable that the user may write or not, with or without a per-user
// file from an earlier run, a file shipped beside the executable and one
// shared by the administrator. Each system's test makes the folders of the
// cases it can and runs the program's part, settings_run(), where the case
// stands.
#pragma once

#include <string>
#include <vector>

enum class Folder {
    Writable,            // the user's own folder
    WriteBitsOffAsRoot,  // no write bits, but root may write all the same
    ReadOnlyMount,       // root, on a file system mounted read-only
    OtherUsersFolder,    // a folder of root's, for an unprivileged user
    NoFreeInodes,        // root, on a file system with no file left to make
    NoFreeSpace,         // root, on a file system with no byte left to write
};
enum class Reads { Shipped, Own, Shared, Defaults };
enum class Writes { Beside, Own };

struct Case {
    const char* name;
    Folder folder;
    bool ownFile;  // a per-user file from an earlier run
    bool shipped;  // a file beside the executable
    Reads reads;
    Writes writes;
    bool shared = false;  // a file the administrator shares (XDG_CONFIG_DIRS)
};

std::ostream& operator<<(std::ostream& os, const Case& c);

const std::vector<Case>& settings_cases();

// A full file system is no read-only one: the folder stays the settings'
// place, and a write that finds no room there is reported and leaves the
// old file as it was.
bool write_fails(const Case& c);

extern const std::string ShippedText;
extern const std::string OwnText;
extern const std::string SharedText;

// The places of one case.
struct Places {
    std::string bin;         // the executable's folder
    std::string executable;  // in it
    std::string beside;      // the settings file beside it
    std::string own;         // the per-user file
    std::string shared;      // the shared one
};

// What one run saw: the files chosen, the port read, the error of the
// writes ("<none>"), each file's text afterwards ("<none>" when absent) and
// the names in the executable's folder, sorted, between commas.
struct Outcome {
    std::string file, defaults, port, error, beside, own, shared, left;
};

// Reads the settings once and writes them once, as the program does at its
// start and at its exit, where the case's folders are.
Outcome settings_run(const Places& places);

// What the case must see.
Outcome expected_outcome(const Case& c, const Places& places);

// The outcome as lines of text and back, for a run in a child process.
std::string report_of(const Outcome& outcome);
Outcome outcome_of(const std::string& report);

// Each part of `seen` against `expected`, as test failures.
void expect_outcome(const Outcome& seen, const Outcome& expected);
