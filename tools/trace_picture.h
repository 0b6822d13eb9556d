// The pointer's path as the decoder moved it, kept for a picture: each
// stretch between two changes of the buttons, with the points it passed.
//
// It takes the events exactly as they go to the pointer (the flags and the
// scaled movements of mouse_event): a movement counts only with the move
// flag, and an event's movement comes before its button changes, as the
// system handles them. A straight run of moves is kept as its ends (and,
// where it turned back on itself, its farthest points), so a long stream
// holds no more points than its picture needs; past MaxPoints the rest of
// the path is counted but not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PathPoint {
    std::int64_t x = 0;  // pixels right of where the pointer was at the start
    std::int64_t y = 0;  // pixels below it, as on the screen
    bool operator==(const PathPoint&) const = default;
};

// Which buttons a stretch holds.
enum class PenButtons { None, Left, Right, Both };

struct PathStretch {
    PenButtons buttons = PenButtons::None;
    std::vector<PathPoint> points;  // the first is where the stretch began
};

struct PathExtent {
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::int64_t width() const { return maxX - minX; }
    std::int64_t height() const { return maxY - minY; }
};

class TracePicture {
public:
    static constexpr std::size_t MaxPoints = 1'000'000;

    TracePicture();

    // One event of the decoder.
    void add_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy);
    // Once the input has ended: the last run of moves goes into its stretch.
    // No event follows.
    void finish();

    // In the order drawn. Those with buttons held are the strokes; a stretch
    // without buttons that did not move is left out.
    const std::vector<PathStretch>& stretches() const { return stretches_; }
    std::uint64_t events() const { return events_; }
    // Stretches with a button held, also those past MaxPoints.
    std::uint64_t strokes() const { return strokes_; }
    // Every point the pointer reached, the start included.
    const PathExtent& extent() const { return extent_; }
    // Whether points were left out for MaxPoints.
    bool shortened() const { return shortened_; }

private:
    // A straight run of moves from `origin` along `step` (the smallest whole
    // step of its direction): it has reached origin + t * step, the farthest
    // either way at tMin and tMax.
    struct Run {
        PathPoint origin;
        std::int64_t stepX = 0, stepY = 0;
        std::int64_t t = 0, tMin = 0, tMax = 0;
    };

    void move_by(std::int64_t dx, std::int64_t dy);
    void close_run();
    void begin_stretch(PenButtons buttons);
    void keep(PathPoint point);

    std::uint64_t events_ = 0;
    std::uint64_t strokes_ = 0;
    PathExtent extent_;
    PathPoint at_;
    bool left_ = false;
    bool right_ = false;
    PenButtons pen_ = PenButtons::None;
    std::vector<PathStretch> stretches_;  // the last is the one being drawn
    bool running_ = false;
    Run run_;
    std::size_t kept_ = 0;
    bool shortened_ = false;
};
