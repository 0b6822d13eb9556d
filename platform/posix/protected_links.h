// Following symbolic links by the kernel's protected-symlinks rule
// (fs.protected_symlinks), which not every system turns on: a link in a
// sticky world-writable folder (such as /tmp) is followed only when it
// belongs to the user or to the folder's owner. A program run as root from
// such a folder must not be steered by a link that another user planted there.
#pragma once

#include <string>

// The path of the file that `path` leads to, found link by link with the rule
// applied to every link on the way (folders as well as the file). The file
// itself need not exist, also where the path's last part is a link to it:
// the file it is to be. Returns 0, EACCES for a link the rule refuses, ELOOP
// for too many links, or the errno of the failure.
int resolve_by_protected_links(const std::string& path, std::string& resolved);
