/*
 * Turns transfers into diagnostic lines: the first five get one each, later ones are summed until
 * a whole second has passed since count last gave a line. Both public methods take the lock, and
 * rest hands out the sum still open at the end.
 */
#include "platform/transfer_tally.h"

namespace {

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string TransferTally::count(std::uint64_t bytes, Clock::time_point now) {
    std::lock_guard guard(lock_);
    if (++transfers_ <= ShownOneByOne) {
        since_ = now;
        std::string line = std::string(verb_) + " " + counted(bytes, "byte", "bytes") + " " + place_;
        if (transfers_ == ShownOneByOne) line += "; from now on at most one line a second";
        return line;
    }
    bytes_ += bytes;
    ++pending_;
    // Whole seconds, rounded down: 0.9 s gives 0 and no line yet, 2.7 s gives "in the last 2 s".
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - since_);
    if (elapsed.count() < 1) return {};
    since_ = now;
    if (elapsed.count() == 1) return summary("in the last second");
    return summary(("in the last " + std::to_string(elapsed.count()) + " s").c_str());
}

std::string TransferTally::rest() {
    std::lock_guard guard(lock_);
    if (pending_ == 0) return {};
    return summary("since the last line");
}

// The caller holds lock_. Clearing the sums here keeps a transfer from being reported twice.
std::string TransferTally::summary(const char* period) {
    std::string line = std::string(verb_) + " " + counted(bytes_, "byte", "bytes") + " " + place_ + " in " +
                       counted(pending_, one_, many_) + " " + period;
    bytes_ = 0;
    pending_ = 0;
    return line;
}
