/*
 * Decides which backend carries the pointer events, by opening the candidates in order of
 * preference and keeping the first that reports itself available. choose_pointer_backend looks at
 * a forced name first, then at the kind of session, and ends in chosen() or none_chosen(), which
 * log the outcome and build the PointerChoice. Opening never gives null: a backend that failed is
 * still an object, to be asked whyNot(). process_pointer_choice does this once and shares the
 * result, and pointer_choice_status puts its present state into words for the user.
 */
#include "platform/posix/pointer_choice.h"

#include "platform/ascii_text.h"
#include "platform/debug_log.h"

#include <cstdlib>

namespace {

// An unset variable reads as an empty one, so callers need only test empty(); a std::string must
// not be built from a null pointer.
std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The pointer diagnostics: which backend, and why not the others.
void say(const std::string& text) { debug_log::write(debug_log::Pointer, text); }

void say_not_used(const PointerBackend& backend) {
    if (debug_log::on(debug_log::Pointer)) say(std::string(backend.name()) + " not used: " + backend.whyNot().problem);
}

PointerChoice chosen(std::unique_ptr<PointerBackend> backend, const PointerEnvironment& environment) {
    if (debug_log::on(debug_log::Pointer)) {
        const std::string name = backend->name();
        say("chose " + name +
            (name == "xtest" ? " on DISPLAY \"" + environment.display + "\"" : " through " + environment.uinputPath));
    }
    // An empty problem means there is nothing to tell the user; the Wayland branch fills it in
    // afterwards when XTest is the fallback.
    return {std::move(backend), {}};
}

// The null backend is what pointer_choice_status recognises as no choice, so the problem must
// carry the whole explanation.
PointerChoice none_chosen(PointerProblem problem) {
    say("none chosen: the pointer will not move");
    return {nullptr, std::move(problem)};
}

// A forced backend that does not work is reported as it is; the user asked
// for it, so no other is tried.
PointerChoice forced(std::unique_ptr<PointerBackend> backend, const PointerEnvironment& environment,
                     std::string_view named) {
    if (debug_log::on(debug_log::Pointer)) {
        const std::string other = std::string(backend->name()) == "xtest" ? "uinput" : "xtest";
        say("forced by PENRELAY_POINTER=" + std::string(named) + "; " + other + " not tried");
    }
    // After the move the backend belongs to the choice, so the failure path below is the one that
    // may still use it.
    if (backend->isAvailable()) return chosen(std::move(backend), environment);
    say_not_used(*backend);
    PointerProblem why = backend->whyNot();
    why.problem += std::string(" (PENRELAY_POINTER=") + backend->name() + ")";
    why.remedy += " Or unset PENRELAY_POINTER to let Penrelay choose.";
    return none_chosen(why);
}

}  // namespace

PointerEnvironment PointerEnvironment::of_process() {
    PointerEnvironment environment;
    environment.display = environment_value("DISPLAY");
    environment.sessionType = environment_value("XDG_SESSION_TYPE");
    environment.waylandDisplay = environment_value("WAYLAND_DISPLAY");
    environment.forced = environment_value("PENRELAY_POINTER");
    return environment;
}

PointerChoice choose_pointer_backend(const PointerEnvironment& environment) {
    // Blanks around the name do not count, as in the program's other variables.
    const std::string_view named = trim_blanks(environment.forced);
    // The lower-case copy is for comparing; messages quote `named`, the user's own spelling.
    // "XTest" thus matches xtest and is logged as XTest.
    const std::string force = ascii_lower_case(named);
    if (force == "xtest")
        return forced(open_xtest_backend(environment.display, environment.displayDeadline), environment, named);
    if (force == "uinput") return forced(open_uinput_backend(environment.uinputPath), environment, named);
    // A name that matches neither backend ends the choice here, instead of falling through to the
    // automatic one.
    if (!force.empty()) {
        const std::string problem =
            "PENRELAY_POINTER is \"" + std::string(named) + "\", which names no way of moving the pointer";
        say(problem + "; none tried");
        return none_chosen({problem, "Set PENRELAY_POINTER to xtest or uinput, or unset it to let Penrelay choose."});
    }
    say("not forced (PENRELAY_POINTER is not set)");

    // XTest would move only the pointer of X programs under a Wayland compositor.
    const bool wayland = environment.sessionType == "wayland" || !environment.waylandDisplay.empty();
    // Either sign is enough: XDG_SESSION_TYPE=x11 with WAYLAND_DISPLAY=wayland-0 still counts as
    // Wayland.
    if (wayland) {
        if (debug_log::on(debug_log::Pointer))
            say("uinput first: a Wayland session (" +
                (environment.sessionType == "wayland" ? std::string("XDG_SESSION_TYPE=wayland")
                                                      : "WAYLAND_DISPLAY=" + environment.waylandDisplay) +
                "), where XTest would move the pointer over X programs only");
        auto uinput = open_uinput_backend(environment.uinputPath);
        if (uinput->isAvailable()) return chosen(std::move(uinput), environment);
        say_not_used(*uinput);
        // Kept before XTest is tried, because both outcomes below explain why uinput failed.
        const PointerProblem why = uinput->whyNot();
        // Better than nothing: the windows of X programs (Xwayland's) still
        // follow the pen, and the user is told how to reach the others.
        if (!environment.display.empty()) {
            auto xtest = open_xtest_backend(environment.display, environment.displayDeadline);
            if (xtest->isAvailable()) {
                PointerChoice choice = chosen(std::move(xtest), environment);
                choice.problem = {
                    "XTest reaches only the windows of X programs (Xwayland) in a Wayland session; the "
                    "rest needs uinput, and " +
                        why.problem,
                    why.remedy};
                return choice;
            }
            say_not_used(*xtest);
        }
        return none_chosen(
            {"in a Wayland session the pointer can only be moved through uinput, and " + why.problem, why.remedy});
    }

    // DISPLAY may be empty here, as on a console: the backend then comes back unavailable with
    // that reason, and uinput is tried next.
    auto xtest = open_xtest_backend(environment.display, environment.displayDeadline);
    if (xtest->isAvailable()) {
        PointerChoice choice = chosen(std::move(xtest), environment);
        say("uinput not tried: xtest works");
        return choice;
    }
    say_not_used(*xtest);
    auto uinput = open_uinput_backend(environment.uinputPath);
    if (uinput->isAvailable()) return chosen(std::move(uinput), environment);
    say_not_used(*uinput);
    // Neither backend has been moved from at this point, since chosen() would have returned, so
    // both can give their reasons.
    const PointerProblem x = xtest->whyNot();
    const PointerProblem u = uinput->whyNot();
    return none_chosen({x.problem + ", and " + u.problem, x.remedy + " Or: " + u.remedy});
}

// Asks the backend afresh, because one that worked when chosen can fail later, for instance when
// its X server goes. A working backend is reported together with the choice's problem, which is
// then a limitation and not a failure.
PointerInjectionStatus pointer_choice_status(const PointerChoice& choice) {
    if (choice.backend == nullptr) return {false, {}, choice.problem.problem, choice.problem.remedy};
    if (!choice.backend->isAvailable()) {
        const PointerProblem why = choice.backend->whyNot();
        return {false, choice.backend->name(), why.problem, why.remedy};
    }
    return {true, choice.backend->name(), choice.problem.problem, choice.problem.remedy};
}

// The static's initialisation is thread-safe: callers arriving during the first call wait for it,
// which can include the display deadline. Later changes to the environment have no effect.
PointerChoice& process_pointer_choice() {
    // Never destroyed: the reader may still inject while the process exits,
    // and the kernel closes the display connection and the uinput device.
    static PointerChoice* const choice = new PointerChoice(choose_pointer_backend(PointerEnvironment::of_process()));
    return *choice;
}
