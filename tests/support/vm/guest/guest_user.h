// Inside the guest: an ordinary user for what must not run as root (a
// Wayland compositor refuses to, and a user's rights are what the cases
// about access look at). The guest's root is a writable layer over the
// host's, so the user is added to its /etc/passwd and /etc/group alone.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct GuestUser {
    std::string name;
    uid_t uid;
    gid_t gid;
    std::string home;

    // The user, made on first use, in the groups named (made too when
    // missing) as well as its own. Throws std::runtime_error.
    static const GuestUser& get(const std::vector<std::string>& groups = {});

    // A command line that runs argv as the user, with the user's groups.
    std::vector<std::string> run_as(const std::vector<std::string>& argv) const;
    // Gives the user `path` and everything below it.
    void give(const std::string& path) const;
};
