#include "platform/posix/polling_cycle.h"

namespace {

struct Cycle {
    bool underWay = false;
    void (*atEnd)() = nullptr;
    // A thread that ends within a cycle has its end run all the same.
    ~Cycle() { end(); }

    void end() {
        underWay = false;
        if (void (*const action)() = atEnd) {
            atEnd = nullptr;
            action();
        }
    }
};

thread_local Cycle cycle;

}  // namespace

namespace polling_cycle {

void begin() { cycle.underWay = true; }

bool under_way() { return cycle.underWay; }

void at_end(void (*action)()) { cycle.atEnd = action; }

void end() { cycle.end(); }

}  // namespace polling_cycle
