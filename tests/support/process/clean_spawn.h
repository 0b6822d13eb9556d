// Spawn attributes for a child that starts with no signal blocked and every
// signal at its default, whatever the test's own threads have set: the
// programs under test must be able to take SIGTERM and SIGINT.
#pragma once

#include <spawn.h>

class CleanSignalSpawnAttributes {
public:
    // ownProcessGroup: the child leads a process group of its own, so that a
    // test can signal it and everything it started at once.
    explicit CleanSignalSpawnAttributes(bool ownProcessGroup = false);
    ~CleanSignalSpawnAttributes();
    CleanSignalSpawnAttributes(const CleanSignalSpawnAttributes&) = delete;
    CleanSignalSpawnAttributes& operator=(const CleanSignalSpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};
