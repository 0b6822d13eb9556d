// The text of a profile (INI) file, looked up and edited line by line.
//
// Only the lines a write changes are touched: comments, blank lines, other
// sections, lines we do not understand and each line's own ending are kept
// byte for byte. Sections and keys match without regard to ASCII case; blanks
// around section names, keys and values do not count.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProfileText {
public:
    explicit ProfileText(std::string_view text);

    // The value of the first matching key in the first matching section,
    // blanks trimmed and one pair of enclosing quotes removed; nullopt when
    // the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the key's value (a line that holds the value already is left
    // as it is), or adds the key at the end of the section's keys, or adds the
    // section at the end of the text.
    void set(std::string_view section, std::string_view key, std::string_view value);
    void remove_key(std::string_view section, std::string_view key);
    // The header and every line up to the next section.
    void remove_section(std::string_view section);

    std::string text() const;

private:
    struct Line {
        std::string body;  // without its line ending
        std::string end;   // "\n", "\r\n" (or more carriage returns), "\r", or "" for a last line without one
    };
    struct SectionRange {
        std::size_t header;
        std::size_t end;  // one past the section's last line
    };

    std::optional<SectionRange> find_section(std::string_view section) const;
    std::optional<std::size_t> find_key(const SectionRange& range, std::string_view key) const;
    void insert_line(std::size_t at, std::string body);

    std::vector<Line> lines_;
    std::string newline_;  // used for the lines we add: the file's own style
};

// Whether a name or value would read back as written: no line breaks, no ']'
// in a section name, and a key that is not empty, has no '=' and does not
// start like a section header or a comment.
bool profile_section_writable(std::string_view section);
bool profile_key_writable(std::string_view key);
bool profile_value_writable(std::string_view value);
