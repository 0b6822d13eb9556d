/*
 * Prints the difference at once and records it on the current test, where a second one replaces
 * the first.
 */
#include "wine_behaviour.h"

#include <gtest/gtest.h>

#include <cstdio>

void note_wine_difference(const std::string& difference) {
    std::printf("[ WINE     ] expecting Wine's behaviour, not Windows': %s\n", difference.c_str());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("wine_difference", difference);
}
