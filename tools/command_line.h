// Walking a tool's arguments: options as --name, --name VALUE or
// --name=VALUE, and plain operands. Shared by penrelay-trace and penrelay-sim.
#pragma once

#include <string_view>

class CommandLine {
public:
    CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

    // Moves to the next argument; false when there is none.
    bool next();
    // The argument as given.
    std::string_view raw() const { return argv_[index_]; }
    // The argument without an inline "=VALUE".
    std::string_view name() const { return name_; }
    bool has_inline_value() const { return hasInlineValue_; }
    bool is_option() const { return name_.starts_with("-") && name_ != "-"; }
    // The option's value: the inline one, else the next argument (which is
    // then consumed). False when there is none.
    bool take_value(std::string_view& value);

private:
    int argc_;
    char** argv_;
    int index_ = 0;
    std::string_view name_;
    std::string_view inlineValue_;
    bool hasInlineValue_ = false;
};

// Whether `argument` is among the arguments, anywhere: for --help, which
// wins over everything else on the line.
bool has_argument(int argc, char** argv, std::string_view argument);

// A plain decimal number (no sign, no blanks) within lowest..highest.
bool parse_whole_number(std::string_view text, long long lowest, long long highest, long long& out);
// A decimal number with an optional '-' within lowest..highest.
bool parse_signed_number(std::string_view text, long long lowest, long long highest, long long& out);
