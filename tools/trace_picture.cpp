#include "tools/trace_picture.h"

#include "platform/platform.h"

#include <algorithm>
#include <numeric>

namespace {

PenButtons buttons_of(bool left, bool right) {
    if (left) return right ? PenButtons::Both : PenButtons::Left;
    return right ? PenButtons::Right : PenButtons::None;
}

}  // namespace

TracePicture::TracePicture() {
    stretches_.push_back({PenButtons::None, {}});
    keep(at_);
}

void TracePicture::add_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy) {
    ++events_;
    // Without the move flag the pointer stays, whatever movement is passed.
    if ((flags & MOUSEEVENTF_MOVE) != 0 && (dx != 0 || dy != 0)) move_by(dx, dy);
    if ((flags & MOUSEEVENTF_LEFTDOWN) != 0) left_ = true;
    if ((flags & MOUSEEVENTF_LEFTUP) != 0) left_ = false;
    if ((flags & MOUSEEVENTF_RIGHTDOWN) != 0) right_ = true;
    if ((flags & MOUSEEVENTF_RIGHTUP) != 0) right_ = false;
    const PenButtons now = buttons_of(left_, right_);
    if (now != pen_) begin_stretch(now);
}

void TracePicture::finish() {
    close_run();
    if (!stretches_.empty() && stretches_.back().buttons == PenButtons::None && stretches_.back().points.size() <= 1)
        stretches_.pop_back();
}

void TracePicture::move_by(std::int64_t dx, std::int64_t dy) {
    if (running_ && run_.stepX * dy == run_.stepY * dx) {
        // On the run's line: a whole number of its steps, either way.
        run_.t += run_.stepX != 0 ? dx / run_.stepX : dy / run_.stepY;
        run_.tMin = std::min(run_.tMin, run_.t);
        run_.tMax = std::max(run_.tMax, run_.t);
    } else {
        close_run();
        const std::int64_t divisor = std::gcd(dx, dy);
        std::int64_t stepX = dx / divisor, stepY = dy / divisor;
        // One direction for a line, so that a run may turn back along it.
        if (stepX < 0 || (stepX == 0 && stepY < 0)) {
            stepX = -stepX;
            stepY = -stepY;
        }
        const std::int64_t t = stepX != 0 ? dx / stepX : dy / stepY;
        run_ = {at_, stepX, stepY, t, std::min<std::int64_t>(0, t), std::max<std::int64_t>(0, t)};
        running_ = true;
    }
    at_.x += dx;
    at_.y += dy;
    extent_.minX = std::min(extent_.minX, at_.x);
    extent_.maxX = std::max(extent_.maxX, at_.x);
    extent_.minY = std::min(extent_.minY, at_.y);
    extent_.maxY = std::max(extent_.maxY, at_.y);
}

// The run covers its line from tMin to tMax and ends at t: drawn as at most
// three segments, to one end, to the other, back to where it ended; the end
// it finished at is taken last, so a run that never turned is one segment.
void TracePicture::close_run() {
    if (!running_) return;
    running_ = false;
    const Run& run = run_;
    const bool endedAtMin = run.t == run.tMin;
    const std::int64_t order[3] = {endedAtMin ? run.tMax : run.tMin, endedAtMin ? run.tMin : run.tMax, run.t};
    std::int64_t last = 0;
    for (const std::int64_t t : order) {
        if (t == last) continue;
        keep({run.origin.x + t * run.stepX, run.origin.y + t * run.stepY});
        last = t;
    }
}

void TracePicture::begin_stretch(PenButtons buttons) {
    close_run();
    pen_ = buttons;
    if (buttons != PenButtons::None) ++strokes_;
    if (shortened_) return;
    PathStretch& last = stretches_.back();
    if (last.buttons == PenButtons::None && last.points.size() <= 1) {
        kept_ -= last.points.size();
        stretches_.pop_back();
    }
    if (kept_ >= MaxPoints) {
        shortened_ = true;
        return;
    }
    stretches_.push_back({buttons, {}});
    keep(at_);
}

void TracePicture::keep(PathPoint point) {
    if (shortened_) return;
    if (kept_ >= MaxPoints) {
        shortened_ = true;
        return;
    }
    stretches_.back().points.push_back(point);
    ++kept_;
}
