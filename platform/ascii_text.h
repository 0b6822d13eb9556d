// Case and blanks of the ASCII texts that the program reads from names,
// settings files and the environment: the same whatever the C library's
// locale says about the bytes beyond ASCII.
#pragma once

#include <string>
#include <string_view>

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = ascii_lower(c);
    return lower;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Without the spaces and tabs at either end.
inline std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}
