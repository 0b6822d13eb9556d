/*
 * Turns the flags of one call into ordered steps, by testing them against a table of button flags
 * after the motion.
 */
#include "platform/posix/pointer_backend.h"

PointerSteps pointer_steps(DWORD flags, std::int32_t dx, std::int32_t dy) {
    PointerSteps steps;
    if ((flags & MOUSEEVENTF_MOVE) != 0 && (dx != 0 || dy != 0)) {
        steps.move = true;
        steps.dx = dx;
        steps.dy = dy;
    }
    // The order in which the system handles the flags of one call.
    constexpr struct {
        DWORD flag;
        PointerButtonChange change;
    } buttonFlags[] = {
        {MOUSEEVENTF_LEFTDOWN, {PointerButton::Left, true}},
        {MOUSEEVENTF_LEFTUP, {PointerButton::Left, false}},
        {MOUSEEVENTF_RIGHTDOWN, {PointerButton::Right, true}},
        {MOUSEEVENTF_RIGHTUP, {PointerButton::Right, false}},
    };
    // Table order decides, not time: RIGHTDOWN with LEFTUP gives left up, then right down. Four
    // rows fill at most the four slots of `buttons`.
    for (const auto& b : buttonFlags) {
        if ((flags & b.flag) != 0) steps.buttons[steps.buttonCount++] = b.change;
    }
    return steps;
}
