/*
 * Whole-file writes and reads in binary mode, so no newline is translated, with stream errors
 * reported as test failures.
 */
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

void write_text_file(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closing flushes the buffer, so a late write error still reaches the check.
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
