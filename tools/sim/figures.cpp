#include "tools/sim/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

constexpr double Tau = 2 * std::numbers::pi;

// Follows a path in whole pixels, its lengths times `unit`. Each target is
// rounded on its own and the move is taken from the last rounded point, so
// rounding never accumulates: a path that comes back to its first point sums
// to exactly zero.
class PenPath {
public:
    explicit PenPath(double unit) : unit_(unit) {}

    void move_to(double x, double y) {
        figureX_ = x;
        const long targetX = std::lround(x * unit_);
        const long targetY = std::lround(y * unit_);
        // A jump longer than one report can carry goes out as several.
        while (targetX != penX || targetY != penY) {
            const long stepX = clamp_step(targetX - penX);
            const long stepY = clamp_step(targetY - penY);
            packets.push_back({static_cast<std::int8_t>(stepX), static_cast<std::int8_t>(stepY), down, false});
            penX += stepX;
            penY += stepY;
        }
    }

    // Button changes go in reports of their own, without movement, as a pen
    // touches down before it moves and lifts after it stops.
    void press() { set_down(true); }
    void release() { set_down(false); }

    // Where the pen was sent last, in the figure's own lengths.
    double x() const { return figureX_; }
    std::vector<MousePacket> take() { return std::move(packets); }

private:
    static long clamp_step(long delta) { return delta > 127 ? 127 : delta < -128 ? -128 : delta; }

    void set_down(bool value) {
        down = value;
        packets.push_back({0, 0, down, false});
    }

    double unit_;
    double figureX_ = 0;
    std::vector<MousePacket> packets;
    long penX = 0;
    long penY = 0;
    bool down = false;
};

std::vector<MousePacket> circle(double unit) {
    constexpr double Radius = 120;
    constexpr int Steps = 160;
    PenPath pen(unit);
    pen.press();
    for (int i = 1; i <= Steps; ++i) {
        const double angle = Tau * i / Steps;
        pen.move_to(Radius * (1 - std::cos(angle)), Radius * std::sin(angle));
    }
    pen.release();
    return pen.take();
}

std::vector<MousePacket> square(double unit) {
    constexpr double Side = 240;
    constexpr int StepsPerSide = 40;
    constexpr double Corners[4][2] = {{Side, 0}, {Side, Side}, {0, Side}, {0, 0}};
    PenPath pen(unit);
    pen.press();
    double fromX = 0, fromY = 0;
    for (const auto& corner : Corners) {
        for (int i = 1; i <= StepsPerSide; ++i) {
            const double f = static_cast<double>(i) / StepsPerSide;
            pen.move_to(fromX + (corner[0] - fromX) * f, fromY + (corner[1] - fromY) * f);
        }
        fromX = corner[0];
        fromY = corner[1];
    }
    pen.release();
    return pen.take();
}

// Teeth along a baseline, then straight back along it, in one stroke.
std::vector<MousePacket> zigzag(double unit) {
    constexpr int Teeth = 8;
    constexpr double ToothWidth = 30;
    constexpr double ToothHeight = 90;
    constexpr int StepsPerEdge = 10;
    constexpr int StepsBack = 40;
    PenPath pen(unit);
    pen.press();
    for (int tooth = 0; tooth < Teeth; ++tooth) {
        const double left = tooth * ToothWidth;
        for (int i = 1; i <= 2 * StepsPerEdge; ++i) {
            const double f = static_cast<double>(i) / (2 * StepsPerEdge);
            const double rise = i <= StepsPerEdge ? f * 2 : (1 - f) * 2;
            pen.move_to(left + ToothWidth * f, -ToothHeight * rise);
        }
    }
    const double width = Teeth * ToothWidth;
    for (int i = 1; i <= StepsBack; ++i) pen.move_to(width * (1 - static_cast<double>(i) / StepsBack), 0);
    pen.release();
    return pen.take();
}

// Handwriting-like loops, one word per pen stroke: the left button is held
// while a word is written and released for the hop to the next one. Each
// letter is one turn of a looped cycloid, as tall as the letter, slanted.
std::vector<MousePacket> signature(double unit) {
    constexpr double LoopAdvance = 7;
    constexpr double Slant = 0.3;
    constexpr int StepsPerLetter = 24;
    constexpr double WordGap = 36;
    constexpr int StepsPerHop = 6;
    static const std::vector<std::vector<double>> WordLetterHeights = {{30, 40, 26}, {34, 24, 44, 28}, {32, 38}};

    PenPath pen(unit);
    double baseX = 0;
    for (std::size_t word = 0; word < WordLetterHeights.size(); ++word) {
        if (word > 0) {
            const double fromX = pen.x();
            for (int i = 1; i <= StepsPerHop; ++i) pen.move_to(fromX + (baseX - fromX) * i / StepsPerHop, 0);
        }
        pen.press();
        for (const double height : WordLetterHeights[word]) {
            const double radius = height / 2;
            for (int i = 1; i <= StepsPerLetter; ++i) {
                const double t = Tau * i / StepsPerLetter;
                const double up = radius * (1 - std::cos(t));
                pen.move_to(baseX + LoopAdvance * t - radius * std::sin(t) + Slant * up, -up);
            }
            baseX += LoopAdvance * Tau;
        }
        pen.release();
        baseX += WordGap;
    }
    return pen.take();
}

struct FigureEntry {
    FigureInfo info;
    std::vector<MousePacket> (*build)(double unit);
};

const FigureEntry Figures[] = {
    {{"circle", "a circle in one stroke", true}, circle},
    {{"square", "a square in one stroke", true}, square},
    {{"zigzag", "a row of teeth and back in one stroke", true}, zigzag},
    {{"signature", "three words, the pen lifted between them", false}, signature},
};

const std::vector<FigureInfo> Catalog = [] {
    std::vector<FigureInfo> infos;
    for (const FigureEntry& entry : Figures) infos.push_back(entry.info);
    return infos;
}();

}  // namespace

std::span<const FigureInfo> figure_catalog() { return Catalog; }

std::optional<std::vector<MousePacket>> figure_packets(std::string_view name, double unit) {
    for (const FigureEntry& entry : Figures)
        if (entry.info.name == name) return entry.build(unit);
    return std::nullopt;
}

FigureReach figure_reach(std::span<const MousePacket> packets) {
    FigureReach reach;
    long x = 0, y = 0;
    for (const MousePacket& packet : packets) {
        x += packet.dx;
        y += packet.dy;
        reach.left = std::max(reach.left, -x);
        reach.right = std::max(reach.right, x);
        reach.up = std::max(reach.up, -y);
        reach.down = std::max(reach.down, y);
    }
    return reach;
}
