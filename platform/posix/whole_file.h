// Reading a small regular file whole, and replacing it so that a reader (or
// a crash) sees either the old contents or the new, never a mix or a half.
#pragma once

#include <string>

// 0, or the errno of the failure (ENOENT for a missing file, EINVAL for
// something other than a file, such as a FIFO).
int read_whole_file(const std::string& path, std::string& contents);

// Writes the contents to a new file beside the target, flushes it to disk and
// renames it over the target; the old file's inode is never written. A
// symbolic link is followed, so the file it points to is replaced (or made,
// where the link was made before its file) and the link stays; but not a link
// that the protected-symlinks rule refuses (protected_links.h): EACCES. An
// existing file keeps its permissions (and, where we may set it, its owner);
// a file we may not write is not replaced. Returns 0 or an errno; on failure
// the target is untouched and no temporary file is left.
int replace_whole_file(const std::string& path, const std::string& contents);
