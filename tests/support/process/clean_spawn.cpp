/*
 * Builds a posix_spawn attribute object in the constructor and destroys it with its owner.
 */
#include "clean_spawn.h"

#include <csignal>

CleanSignalSpawnAttributes::CleanSignalSpawnAttributes(bool ownProcessGroup) {
    posix_spawnattr_init(&attributes_);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // posix_spawn ignores a stored mask, default set or group whose flag is missing.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownProcessGroup) {
        // Group 0 stands for the child's own pid: child 500 leads group 500.
        posix_spawnattr_setpgroup(&attributes_, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes_, flags);
}

CleanSignalSpawnAttributes::~CleanSignalSpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
