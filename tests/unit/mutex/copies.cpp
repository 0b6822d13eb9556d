/*
 * Starts child processes that wait on one pipe, create the same named mutex together and send back
 * a one-byte answer on a second pipe. The parent tallies the answers, closes a third pipe to let
 * the children go, and then collects their exit statuses.
 */
#include "copies.h"

#include "child.h"
#include "platform/platform.h"

#include <vector>

int create_result(const char* name) {
    HANDLE h = CreateMutexA(nullptr, TRUE, name);
    if (!h) return kNullHandle;
    return static_cast<int>(GetLastError());
}

CopyResults copies_at_once(int copies, const std::string& name, const std::function<bool(int copy)>& setUp) {
    Pipe go, results, hold;
    std::vector<pid_t> started;
    for (int i = 0; i < copies; ++i) {
        started.push_back(start_child([&, i] {
            // While a child keeps its own write end open, that pipe never gives it end of file,
            // and its reads on go and hold would last until the deadline.
            go.close_write();
            results.close_read();
            hold.close_write();
            const int result = setUp(i) ? (go.read_byte(), create_result(name.c_str())) : kCopySetupFailed;
            results.write_byte(static_cast<unsigned char>(result));
            hold.read_byte();  // winners keep the mutex until all have tried
            return 0;
        }));
    }
    go.close_read();
    results.close_write();
    hold.close_read();
    go.close_write();  // end of file: everyone starts

    CopyResults r;
    for (int i = 0; i < copies; ++i) {
        const int got = results.read_byte();
        if (got == 0)
            ++r.made;
        else if (got == static_cast<int>(ERROR_ALREADY_EXISTS))
            ++r.existed;
        else {
            ++r.other;
            r.others += " " + std::to_string(got);
        }
    }
    // Must come before the waits, since the children stay blocked on this pipe.
    hold.close_write();
    for (pid_t pid : started) {
        if (const int status = wait_child(pid); status != 0) {
            ++r.other;
            r.others += " exit " + std::to_string(status);
        }
    }
    return r;
}
