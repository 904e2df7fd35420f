#include "settings/settings_file.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings_io.h"

namespace tovan {

using settings_io::ReadResult;

namespace {

// ---- INI lines -------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names compare without regard to ASCII case, independent of the locale.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

struct Line {
    enum class Kind { Other, Blank, Section, Key };
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // end of its text, before "\r\n" or "\n"
    size_t next = 0;   // first byte of the following line (== end if unterminated)
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes still on
};

Line classify(std::string_view text, Line line)
{
    const std::string_view t = trim(text);
    if (t.empty()) {
        line.kind = Line::Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Line::Kind::Other;  // comment
    } else if (t.front() == '[' && t.rfind(']') != std::string_view::npos) {
        line.kind = Line::Kind::Section;
        line.name = trim(t.substr(1, t.rfind(']') - 1));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = trim(t.substr(0, eq));
        line.value = trim(t.substr(eq + 1));
    }
    return line;
}

// Splits the file into lines; the views in the result point into `text`.
std::vector<Line> split_lines(const std::string& text)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            line.end = line.next = text.size();
        } else {
            line.end = nl > pos && text[nl - 1] == '\r' ? nl - 1 : nl;
            line.next = nl + 1;
        }
        std::string_view view(text.data() + line.begin, line.end - line.begin);
        // A UTF-8 byte order mark is not part of the first line's text.
        if (line.begin == 0 && view.substr(0, 3) == "\xEF\xBB\xBF")
            view.remove_prefix(3);
        lines.push_back(classify(view, line));
        pos = line.next;
    }
    return lines;
}

// The first section called `name`: [header, end) as line indices.
struct SectionRange {
    size_t header;
    size_t end;
};

std::optional<SectionRange> find_section(const std::vector<Line>& lines, std::string_view name)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Kind::Section || !same_name(lines[i].name, name))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Kind::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> find_key(const std::vector<Line>& lines, SectionRange section, std::string_view key)
{
    for (size_t i = section.header + 1; i < section.end; ++i)
        if (lines[i].kind == Line::Kind::Key && same_name(lines[i].name, key))
            return i;
    return std::nullopt;
}

std::string_view unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The key's value with blanks and enclosing quotes removed; nothing when the
// file, section or key is absent or the file cannot be read. Names and value
// are the program's UTF-8; the lines are matched in the file's own encoding.
std::optional<std::string> lookup(const std::string& path, const std::string& section_utf8,
                                  const std::string& key_utf8)
{
    std::string section, key, text;
    if (settings_io::to_file_text(section_utf8, section) != 0 ||
        settings_io::to_file_text(key_utf8, key) != 0 ||
        settings_io::read_file(path, text) != ReadResult::Ok)
        return std::nullopt;
    const std::vector<Line> lines = split_lines(text);
    const auto range = find_section(lines, section);
    if (!range)
        return std::nullopt;
    const auto index = find_key(lines, *range, key);
    if (!index)
        return std::nullopt;
    return settings_io::from_file_text(std::string(unquote(lines[*index].value)));
}

// Leading blanks, an optional sign, then decimal digits; anything after them
// is ignored and no digits at all gives 0. Values beyond int clamp to
// INT_MIN / INT_MAX.
int parse_int(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && is_blank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    constexpr int64_t limit = int64_t{INT_MAX} + 1;  // magnitude of INT_MIN
    int64_t magnitude = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > limit)
            magnitude = limit;  // stays far below int64 overflow
    }
    if (negative)
        return static_cast<int>(-magnitude);  // -limit == INT_MIN, fits
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::get_string(const std::string& section, const std::string& key,
                                     const std::string& fallback) const
{
    auto value = lookup(path_, section, key);
    return value ? std::move(*value) : fallback;
}

int SettingsFile::get_int(const std::string& section, const std::string& key, int fallback) const
{
    const auto value = lookup(path_, section, key);
    // As with the platform's own reader, a key with an empty value counts as
    // absent; other text without leading digits reads as 0.
    if (!value || value->empty())
        return fallback;
    return parse_int(*value);
}

int SettingsFile::write_string(const std::string& section_utf8, const std::string& key_utf8,
                               const std::string& value_utf8)
{
    last_error_ = 0;
    if (has_line_break(section_utf8) || has_line_break(key_utf8) || has_line_break(value_utf8))
        return -1;
    // A value the file's encoding cannot hold is not stored at all rather
    // than stored changed.
    std::string section, key, value;
    if (settings_io::to_file_text(section_utf8, section) != 0 ||
        settings_io::to_file_text(key_utf8, key) != 0 ||
        settings_io::to_file_text(value_utf8, value) != 0)
        return -1;

    std::string text;
    if (settings_io::read_file(path_, text) == ReadResult::Error) {
        last_error_ = settings_io::kNoSettingsFile;
        return -1;  // never replace a file we could not read
    }

    // New lines follow the file's first line ending; a file without one uses
    // the platform's own.
    const size_t first_nl = text.find('\n');
    const std::string eol = first_nl == std::string::npos                    ? settings_io::kLineEnd
                            : first_nl > 0 && text[first_nl - 1] == '\r' ? "\r\n"
                                                                          : "\n";

    const std::vector<Line> lines = split_lines(text);
    std::string out;
    if (const auto range = find_section(lines, section)) {
        if (const auto index = find_key(lines, *range, key)) {
            // Replace that one line's text, keeping the key's own spelling
            // and the line's ending.
            const Line& line = lines[*index];
            out.append(text, 0, line.begin);
            out.append(line.name).append("=").append(value);
            out.append(text, line.end, std::string::npos);
        } else {
            // Add the key after the last non-blank line of the section, so
            // blank lines before the next section stay where they are.
            size_t last = range->end - 1;
            while (last > range->header && lines[last].kind == Line::Kind::Blank)
                --last;
            const Line& after = lines[last];
            out.append(text, 0, after.next);
            if (after.next == after.end)
                out.append(eol);  // the line was the unterminated last one
            out.append(key).append("=").append(value).append(eol);
            out.append(text, after.next, std::string::npos);
        }
    } else {
        out = text;
        if (!out.empty() && out.back() != '\n')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }

    return settings_io::replace_file(path_, out, last_error_);
}

int SettingsFile::write_int(const std::string& section, const std::string& key, int value)
{
    return write_string(section, key, std::to_string(value));
}

}  // namespace tovan
