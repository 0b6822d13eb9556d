// Cases where Wine is known to behave differently from Windows.
//
// Such a case states both expectations: the Windows one, which our POSIX
// layer keeps as well, and Wine's, which is chosen only when the test runs
// under Wine. Every time Wine's is chosen the test says so in its output and
// records it as a test property ("wine_difference"), so that a case passing
// by Wine's rule is never read as one passing by the Windows rule.
#pragma once

#include <string>

// True in a Windows program running under Wine (ntdll exports
// wine_get_version there); false on Windows and on our POSIX build.
bool running_under_wine();

// Says in the test's output and properties which Wine difference applies.
void note_wine_difference(const std::string& difference);

// True, with the difference noted, when running under Wine: for a case whose
// Windows expectation is written beside the Wine one.
inline bool wine_differs(const std::string& difference) {
    if (!running_under_wine()) return false;
    note_wine_difference(difference);
    return true;
}

// The Windows expectation, or Wine's where the program runs under Wine.
template <typename T>
T windows_or_wine(T onWindows, T underWine, const std::string& difference) {
    if (!running_under_wine()) return onWindows;
    note_wine_difference(difference);
    return underWine;
}
