/*
 * Steps through argv, splitting inline values off double-dash options, and turns decimal text into
 * range-checked numbers. A successful next() has to come before name() or take_value(). Both move
 * the same index, so a value taken from the following argument is not visited again.
 */
#include "tools/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <string>

bool CommandLine::next() {
    if (index_ + 1 >= argc_) return false;
    name_ = argv_[++index_];
    hasInlineValue_ = false;
    inlineValue_ = {};
    // Only the first '=' splits: --a=b=c gives --a and b=c, while -a=b stays whole.
    const std::size_t equals = name_.find('=');
    if (name_.starts_with("--") && equals != std::string_view::npos) {
        inlineValue_ = name_.substr(equals + 1);
        name_ = name_.substr(0, equals);
        hasInlineValue_ = true;
    }
    return true;
}

bool CommandLine::take_value(std::string_view& value) {
    if (hasInlineValue_) {
        value = inlineValue_;
        return true;
    }
    if (index_ + 1 >= argc_) return false;
    value = argv_[++index_];
    return true;
}

bool has_argument(int argc, char** argv, std::string_view argument) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == argument) return true;
    return false;
}

bool parse_signed_number(std::string_view text, long long lowest, long long highest, long long& out) {
    if (text.empty() || text.front() == '+' || text.front() == ' ') return false;
    const std::string copy(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale error would reject good
    // input.
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || end == copy.c_str() || *end != '\0' || value < lowest || value > highest) return false;
    out = value;
    return true;
}

bool parse_whole_number(std::string_view text, long long lowest, long long highest, long long& out) {
    return !text.starts_with("-") && parse_signed_number(text, lowest, highest, out);
}
