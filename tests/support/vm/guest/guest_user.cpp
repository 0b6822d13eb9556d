/*
 * Makes the guest's one ordinary user by writing its lines into the account files, and lets other
 * code act for it. The first call to get builds the user, and later calls share it. From there
 * run_as puts a prefix before a command line so that it runs under the user's ids, and give hands
 * files over to those ids.
 */
#include "guest_user.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t GuestUid = 4242;

// Adds `user` to the group's members in /etc/group, making the group
// when there is none.
void join_group(const std::string& group, const std::string& user) {
    std::ifstream in("/etc/group");
    std::ostringstream out;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        // The colon ends the name, so "tty" does not match a line for "ttyS".
        if (line.rfind(group + ":", 0) == 0) {
            found = true;
            // A last colon means no members yet: "video:x:44:" gets the bare name,
            // "video:x:44:ann" gets a comma first.
            const bool empty = line.back() == ':';
            line += (empty ? "" : ",") + user;
        }
        out << line << "\n";
    }
    // The new group's id comes from a hash of its name and lies between 4243 and 5242, so it
    // differs from the user's own 4242.
    if (!found) out << group << ":x:" << GuestUid + 1 + std::hash<std::string>{}(group) % 1000 << ":" << user << "\n";
    // Opening with trunc empties the file, so this waits until the loop has read all of it.
    std::ofstream("/etc/group", std::ios::trunc) << out.str();
}

}  // namespace

const GuestUser& GuestUser::get(const std::vector<std::string>& groups) {
    // The initialiser runs once, so the groups of the first call are the ones joined; later calls
    // get the same user whatever they name.
    static GuestUser* user = [&] {
        auto* made = new GuestUser{"penrelay-guest", GuestUid, GuestUid, "/home/penrelay-guest"};
        std::ofstream("/etc/passwd", std::ios::app)
            << made->name << ":x:" << made->uid << ":" << made->gid << "::" << made->home << ":/bin/sh\n";
        std::ofstream("/etc/group", std::ios::app) << made->name << ":x:" << made->gid << ":\n";
        for (const std::string& group : groups) join_group(group, made->name);
        fs::create_directories(made->home);
        made->give(made->home);
        if (!std::ofstream("/etc/passwd", std::ios::app)) throw std::runtime_error("cannot add the guest's user");
        return made;
    }();
    return *user;
}

std::vector<std::string> GuestUser::run_as(const std::vector<std::string>& argv) const {
    // --init-groups takes the further groups from /etc/group, where join_group put the user. With
    // an empty argv the result is the prefix alone, to set before another command.
    std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                        "--regid=" + std::to_string(gid), "--init-groups"};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

void GuestUser::give(const std::string& path) const {
    // chown follows a link at `path` itself. Below it lchown changes the links, not their targets,
    // so files outside the tree keep their owner.
    if (::chown(path.c_str(), uid, gid) != 0) throw std::runtime_error("cannot give " + path + " to the guest's user");
    std::error_code error;
    if (fs::is_directory(path, error))
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (::lchown(entry.path().c_str(), uid, gid) != 0)
                throw std::runtime_error("cannot give " + entry.path().string() + " to the guest's user");
}
