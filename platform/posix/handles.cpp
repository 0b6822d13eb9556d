/*
 * Finds the kind that a handle belongs to and passes the handle to that kind's close function.
 * Kinds are asked in the order they registered, and the first to claim the handle gets it.
 */
#include "platform/posix/handles.h"

#include "platform/posix/last_error.h"

#include <mutex>
#include <vector>

namespace {

struct KindRegistry {
    std::mutex lock;
    std::vector<HandleKind> kinds;
};

// Built on first use: kinds register themselves from static initialisers of
// other files, in no fixed order.
KindRegistry& registry() {
    static KindRegistry instance;
    return instance;
}

}  // namespace

bool register_handle_kind(const HandleKind& kind) {
    KindRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.kinds.push_back(kind);
    return true;
}

BOOL CloseHandle(HANDLE object) {
    if (object == nullptr || object == INVALID_HANDLE_VALUE) return fail_with(ERROR_INVALID_HANDLE);
    BOOL (*close)(HANDLE) = nullptr;
    {
        KindRegistry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const HandleKind& kind : r.kinds) {
            // Runs under the registry's lock, so an owns function must not register a kind or call
            // CloseHandle.
            if (kind.owns(object)) {
                close = kind.close;
                break;
            }
        }
    }
    if (close == nullptr) return fail_with(ERROR_INVALID_HANDLE);
    // Called with the registry unlocked, so a close function may itself close other handles.
    return close(object);
}
