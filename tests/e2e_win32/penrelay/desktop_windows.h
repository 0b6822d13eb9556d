// The windows of penrelay.exe on Wine's desktop, seen from both sides: as X
// windows, found by their captions and typed into through XTEST from outside
// Wine (x_host.h), and as the Win32 windows of the copy's process.
//
// Without a window manager nobody gives the focus: each typing first gives
// it to the window (xdotool windowfocus --sync), as a click on it would.
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// ---- from outside Wine ----

// Every visible X window whose caption is exactly `caption`, now.
::testing::AssertionResult x_windows_named(const std::string& caption, std::vector<std::string>& ids);
// Waits until a visible X window has the caption; its id.
::testing::AssertionResult x_window_shown(const std::string& caption, std::string& id,
                                          std::chrono::milliseconds patience = std::chrono::seconds(60));
// Waits until no visible X window has the caption: Wine may still list a
// window for a moment after it closed.
::testing::AssertionResult x_windows_gone(const std::string& caption,
                                          std::chrono::milliseconds patience = std::chrono::seconds(60));
// Focuses the X window, then types the keys (xdotool's names: "F10",
// "Down", "Return", "alt+F4") one after the other.
::testing::AssertionResult type_keys(const std::string& id, const std::vector<std::string>& keys);

// Clicks the left button, through XTEST, near the bottom right corner of
// the window's client area (a blank spot in the program's windows). A
// window that another one took the front from comes back this way: keys go
// to the active window, and without a window manager focusing its X window
// does not activate it.
::testing::AssertionResult click_to_activate(HWND window);

// The close request that a window manager sends when the close box is
// clicked (WM_DELETE_WINDOW), from penrelay-x-close-request on the host
// (tools/x-close-request.c, built by tools/test-wine.sh).
::testing::AssertionResult request_close(const std::string& id);
// Why request_close cannot be used here, or empty when it can.
std::string close_request_missing();

// ---- inside Wine ----

// The visible top-level window of the process with exactly this caption,
// or null.
HWND shown_window_of(DWORD pid, const std::string& caption);
// Waits until that window is the foreground window and holds the keyboard
// focus (itself or one of its controls). Wine maps a window's X window
// before it activates it: keys typed in between go to the window that was
// active before, so each typing into a window just shown waits for this.
::testing::AssertionResult window_active(DWORD pid, const std::string& caption,
                                         std::chrono::milliseconds patience = std::chrono::seconds(60));
// The visible message boxes of the process captioned `caption`.
std::vector<HWND> message_boxes_of(DWORD pid, const std::string& caption);
// Waits until the process shows one; its window in `box`.
::testing::AssertionResult message_box_shown(DWORD pid, const std::string& caption, HWND& box,
                                             std::chrono::milliseconds patience = std::chrono::seconds(60));
// The text of a message box: its static text's (identifier 0xFFFF).
std::string message_box_text(HWND box);
// Every visible control of the window can be seen at its centre: no
// sibling above it in the z-order covers it (siblings clip each other). A
// control that encloses others, such as a frame, is left out: the controls
// it holds lie over it.
::testing::AssertionResult controls_uncovered(HWND window);
