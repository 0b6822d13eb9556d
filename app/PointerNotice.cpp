/*
 * Builds the notice from whether injection is available and what problem is reported. Available
 * with a problem gives the partial warning; unavailable gives a message even when the problem text
 * is empty, and a remedy becomes a last paragraph.
 */
#include "app/PointerNotice.h"

std::optional<std::string> pointer_problem_message(const PointerInjectionStatus& status) {
    if (status.available && status.problem.empty()) return std::nullopt;
    if (status.available) {
        std::string text = "Penrelay moves the pointer over part of this desktop only: " + status.problem + ".";
        if (!status.remedy.empty()) text += "\n\n" + status.remedy;
        return text;
    }
    std::string text = "Penrelay cannot move the pointer on this desktop";
    if (!status.problem.empty()) text += ": " + status.problem;
    text += ".\n\nThe device's strokes and buttons are received but have no effect.";
    if (!status.remedy.empty()) text += "\n\n" + status.remedy;
    return text;
}
