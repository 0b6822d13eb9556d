// xdotool, for the keys a user would press. It talks to the server named by
// this process's DISPLAY, which the end-to-end fixture sets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

bool xdotool_installed();

// Runs xdotool with the arguments; a failure names the command and what it said.
::testing::AssertionResult xdotool(const std::vector<std::string>& arguments);

// Gives the window the keyboard focus and types the key (an X keysym name
// such as "Return" or "End") into it through XTest, as a real key would.
::testing::AssertionResult press_key_in_window(unsigned long window, const std::string& key);

// Moves the pointer to the root position and clicks the left button there.
::testing::AssertionResult click_at(int x, int y);
