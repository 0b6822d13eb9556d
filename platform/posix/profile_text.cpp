/*
 * Holds a profile as a list of lines, each split into body and ending, and edits that list. There
 * is no index: each lookup scans the bodies for the section header, then for the key within the
 * section's range, and text() joins the lines again. Ranges and positions from the find functions
 * are plain indices, so they go stale once a line is inserted or erased. set() does not call the
 * writable checks at the end, so names and values they would refuse have to be kept out
 * beforehand.
 */
#include "platform/posix/profile_text.h"

#include "platform/ascii_text.h"

#include <algorithm>

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// "[name]" with anything after the closing bracket ignored.
std::optional<std::string_view> section_name(std::string_view line) {
    line = trim_blanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim_blanks(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Splits at the first "=", so "path = a=b" has the key "path" and the value "a=b". Blanks are
// trimmed before the first character is tested, so an indented ";" still starts a comment. Both
// views point into the given line.
std::optional<KeyLine> key_line(std::string_view line) {
    std::string_view t = trim_blanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim_blanks(t.substr(0, eq)), trim_blanks(t.substr(eq + 1))};
}

std::string_view unquote(std::string_view v) {
    // The size test keeps a lone quote character from counting as both ends of a pair. Quotes of
    // different kinds stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Where a line's body ends and how long its ending is: "\n", carriage returns
// before a "\n" (trailing ones count as part of the ending, as the system's
// profile functions drop them), or a lone "\r"; 0 for a last line without one.
struct LineBreak {
    std::size_t at;
    std::size_t length;
};

LineBreak next_line_break(std::string_view text) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return {text.size(), 0};
    if (text[at] == '\n') return {at, 1};
    // A run of returns is one ending only when "\n" follows it. "a\r\r\nb" has an ending of length
    // 3 at 1, but in "a\r\rb" each return ends a line of its own, the second one empty.
    const std::size_t afterReturns = text.find_first_not_of('\r', at);
    if (afterReturns != std::string_view::npos && text[afterReturns] == '\n') return {at, afterReturns + 1 - at};
    return {at, 1};
}

}  // namespace

ProfileText::ProfileText(std::string_view text) : newline_("\n") {
    // Each pass takes at least one character, so the loop ends. A final "\n" closes its line and
    // leaves no empty line behind: "a\n" is one line.
    while (!text.empty()) {
        const LineBreak br = next_line_break(text);
        lines_.push_back(Line{std::string(text.substr(0, br.at)), std::string(text.substr(br.at, br.length))});
        text.remove_prefix(br.at + br.length);
    }
    // Added lines copy the first line's ending; empty text or a single line without an ending
    // leaves "\n".
    if (!lines_.empty() && !lines_.front().end.empty()) newline_ = lines_.front().end;
}

// The range runs from the header to the next header or the end of the text. When a section name
// occurs twice, the later one is not looked at, even for a key missing from the first.
std::optional<ProfileText::SectionRange> ProfileText::find_section(std::string_view section) const {
    section = trim_blanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = section_name(lines_[i].body);
        if (!name || !same_name(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !section_name(lines_[end].body)) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileText::find_key(const SectionRange& range, std::string_view key) const {
    key = trim_blanks(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        auto kv = key_line(lines_[i].body);
        if (kv && same_name(kv->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::value(std::string_view section, std::string_view key) const {
    auto range = find_section(section);
    if (!range) return std::nullopt;
    auto at = find_key(*range, key);
    if (!at) return std::nullopt;
    // key_line gives a result here because find_key has just accepted the same line.
    return std::string(unquote(key_line(lines_[*at].body)->value));
}

// at may equal the number of lines, which appends. Adding "b=2" to "[S]\na=1" gives
// "[S]\na=1\nb=2\n": the old last line gains an ending and the new one has its own.
void ProfileText::insert_line(std::size_t at, std::string body) {
    // The line before the new one may be a last line without an ending.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(body), newline_});
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
    auto range = find_section(section);
    if (!range) {
        // A blank line sets the new section apart, unless the text is empty or already ends in a
        // blank line.
        if (!lines_.empty() && !trim_blanks(lines_.back().body).empty()) insert_line(lines_.size(), "");
        insert_line(lines_.size(), "[" + std::string(trim_blanks(section)) + "]");
        insert_line(lines_.size(), std::string(trim_blanks(key)) + "=" + std::string(value));
        return;
    }
    if (auto at = find_key(*range, key)) {
        // The views in found point into this body, so they must not be used once it is assigned
        // below.
        const KeyLine found = *key_line(lines_[*at].body);
        // A key that holds the value already keeps its line as it is.
        if (unquote(found.value) == value) return;
        // Keep the key as the file spells it.
        std::string spelled(found.key);
        // Blanks around the old key and "=" are not kept: "Name = 1" set to 2 becomes "Name=2".
        lines_[*at].body = spelled + "=" + std::string(value);
        return;
    }
    // The new key goes below the last key line, or right below the header when there is none.
    // Blank lines and comments that trail the section therefore stay under it: with "[A]", "x=1",
    // "" and "[B]", the key goes in at index 2, before the blank line.
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (key_line(lines_[i].body)) after = i;
    insert_line(after + 1, std::string(trim_blanks(key)) + "=" + std::string(value));
}

// Takes out the first match only; a duplicate further down then becomes the one value() finds.
void ProfileText::remove_key(std::string_view section, std::string_view key) {
    auto range = find_section(section);
    if (!range) return;
    if (auto at = find_key(*range, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
}

void ProfileText::remove_section(std::string_view section) {
    auto range = find_section(section);
    if (!range) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

std::string ProfileText::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.body;
        out += line.end;
    }
    return out;
}

// section_name stops at the first "]", so "a]b" would read back as "a".
bool profile_section_writable(std::string_view section) {
    return !has_line_break(section) && section.find(']') == std::string_view::npos;
}

// Blanks are trimmed before the first character is tested, as key_line does when it reads the line
// back; otherwise " ;x" would pass and then be read as a comment.
bool profile_key_writable(std::string_view key) {
    std::string_view k = trim_blanks(key);
    return !has_line_break(key) && !k.empty() && k.find('=') == std::string_view::npos && k.front() != '[' &&
           k.front() != ';';
}

// A line break would end the line early and turn the rest of the value into lines of their own.
bool profile_value_writable(std::string_view value) { return !has_line_break(value); }
