// A Wine prefix of the benchmark's own, with Wine's X11 driver (the one a
// user has) and COM1 mapped to a fixed path that each run points at its pty.
#pragma once

#include <string>
#include <vector>

class WinePrefix {
public:
    // Makes the prefix in `folder` on first use (under a lock, once);
    // throws std::runtime_error when Wine cannot make it.
    explicit WinePrefix(const std::string& folder);

    const std::string& path() const { return prefix_; }
    // Points COM1 at `device` for the programs started from now on.
    void map_com1(const std::string& device) const;
    // The environment entries (as ChildOptions takes them) for a Wine program
    // of this prefix on `display`.
    std::vector<std::string> environment(const std::string& display) const;
    // Ends every process of the prefix (wineserver -k) and waits for them.
    void stop_all() const;

private:
    std::string folder_;
    std::string prefix_;
    std::string com1_;
};
