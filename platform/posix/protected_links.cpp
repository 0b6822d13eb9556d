/*
 * Resolves a path by hand, one part at a time, so that each link can be checked before it is
 * followed. `done` is the part already resolved and holds no links; `parts` queues what is still
 * to be walked. A link's target is put at the front of the queue, so its parts are walked before
 * the rest of the path. `resolved` is set only when 0 is returned.
 */
#include "platform/posix/protected_links.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;

// Empty parts and "." are dropped, so "a//./b" gives a and b. They go in as one block to keep
// their order: "a/b" before a queued c gives a, b, c. A leading slash leaves no trace, so callers
// look for it themselves.
void push_parts_front(std::deque<std::string>& parts, std::string_view path) {
    std::deque<std::string> added;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") added.emplace_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}

std::string parent_of(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& part) {
    return folder == "/" ? "/" + part : folder + "/" + part;
}

bool may_follow(const struct stat& link, const std::string& folder) {
    struct stat f {};
    // A folder that cannot be examined counts as a refusal.
    if (::stat(folder.c_str(), &f) != 0) return false;
    // Both bits have to be set. In a folder of mode 1777 owned by uid 0, a program with effective
    // uid 0 does not follow a link owned by uid 1001.
    const bool shared = (f.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == f.st_uid;
}

}  // namespace

int resolve_by_protected_links(const std::string& path, std::string& resolved) {
    if (path.empty()) return ENOENT;
    std::deque<std::string> parts;
    push_parts_front(parts, path);
    std::string done = "/";
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        // getcwd gives a path without links, as `done` requires.
        if (!::getcwd(cwd, sizeof cwd)) return errno;
        done = cwd;
    }

    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            done = parent_of(done);  // `done` holds no links, so this is its real parent
            continue;
        }
        const std::string next = joined(done, part);
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            // Only the file itself may be missing, also at the end of a link
            // (one made before its file, as dotfile managers leave them).
            if (errno == ENOENT && parts.empty()) {
                resolved = next;
                return 0;
            }
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            // With parts left over, this one has to be a folder. The check is needed for ".." too,
            // which is worked out on the text alone and would step back out of a plain file.
            if (!parts.empty() && !S_ISDIR(st.st_mode)) return ENOTDIR;
            done = next;
            continue;
        }
        // `done` is still the folder the link lies in, and the rule needs that folder's mode and
        // owner.
        if (!may_follow(st, done)) return EACCES;
        // Counts links over the whole walk, so two links that point at each other end here at the
        // 41st.
        if (++links > MaxLinks) return ELOOP;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
        if (n < 0) return errno;
        // readlink cuts a long target short without an error, so a full buffer is taken as too
        // long. It adds no NUL either, hence the view with an explicit length.
        if (static_cast<std::size_t>(n) >= sizeof target) return ENAMETOOLONG;
        const std::string_view to(target, static_cast<std::size_t>(n));
        // A relative target goes on from the link's own folder, which `done` already names; an
        // absolute one starts over at the root.
        if (!to.empty() && to.front() == '/') done = "/";
        push_parts_front(parts, to);
    }
    resolved = done;
    return 0;
}
