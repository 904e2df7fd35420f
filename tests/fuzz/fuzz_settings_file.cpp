// The settings file: any file content, then one key written to it. The input
// is "section\0key\0value\0" followed by the file's bytes. A value, key or
// section with a line break must be refused with the file left as it was;
// any other write must change only the key's line, or add the key (and its
// section) at one place with the file's line ending, keeping every other
// byte; and plain names must read back what was written.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "scratch_dir.h"
#include "settings/settings_file.h"

using namespace tovan;

namespace {

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Lines with their endings.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return lines;
}

std::string_view ending_of(std::string_view line)
{
    if (line.ends_with("\r\n"))
        return line.substr(line.size() - 2);
    return line.ends_with('\n') ? line.substr(line.size() - 1) : std::string_view();
}

std::string_view trimmed(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A name the file format can hold as written: no blanks at its ends and no
// character that would make its line a comment, a header or a differently
// split key.
bool plain_name(std::string_view s)
{
    return !s.empty() && trimmed(s) == s && s.find_first_of("=[];") == std::string_view::npos;
}

// A value read back exactly as written: no blanks at its ends, not quoted.
bool plain_value(std::string_view v)
{
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    return trimmed(v) == v && !quoted;
}

// Whether `after` is `before` with the key's one line replaced, or with the
// key (and perhaps its section) added at one place.
bool change_is_confined(std::string_view before, std::string_view after, std::string_view section,
                        std::string_view key, std::string_view value)
{
    const std::vector<std::string_view> old_lines = lines_of(before), new_lines = lines_of(after);
    std::size_t head = 0;
    while (head < old_lines.size() && head < new_lines.size() && old_lines[head] == new_lines[head])
        ++head;
    std::size_t tail = 0;
    while (tail < old_lines.size() - head && tail < new_lines.size() - head &&
           old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail])
        ++tail;
    const std::vector<std::string_view> removed(old_lines.begin() + head, old_lines.end() - tail);
    std::vector<std::string_view> added(new_lines.begin() + head, new_lines.end() - tail);
    if (removed.empty() && added.empty())
        return true;  // the key's line already read so

    if (removed.size() == 1 && added.size() == 1) {
        // A replaced key line: its name as spelled, the new value, its ending.
        const std::string_view old_line = removed[0], new_line = added[0];
        const std::size_t eq = old_line.find('=');
        if (eq != std::string_view::npos && ending_of(old_line) == ending_of(new_line)) {
            const std::string_view name = trimmed(old_line.substr(0, eq));
            const std::string expected = std::string(name) + "=" + std::string(value) + std::string(ending_of(old_line));
            if (same_name(name, key) && new_line == expected)
                return true;
        }
    }
    // An insertion, in the ending of the file's first line.
    const std::size_t first_nl = before.find('\n');
    const std::string eol = first_nl != std::string_view::npos && first_nl > 0 && before[first_nl - 1] == '\r'
                                ? "\r\n"
                                : "\n";
    if (removed.size() > 1)
        return false;
    if (removed.size() == 1) {
        // Only an unterminated last line may change, by getting its ending.
        if (!ending_of(removed[0]).empty() || added.empty() || added[0] != std::string(removed[0]) + eol)
            return false;
        added.erase(added.begin());
    }
    const std::string key_line = std::string(key) + "=" + std::string(value) + eol;
    const std::string header = "[" + std::string(section) + "]" + eol;
    return (added.size() == 1 && added[0] == key_line) ||
           (added.size() == 2 && added[0] == header && added[1] == key_line && tail == 0);
}

// Splits off the first NUL-terminated field; the whole rest when there is no NUL.
std::string take_field(std::string_view& input)
{
    const std::size_t nul = input.find('\0');
    const std::string field(input.substr(0, nul));
    input.remove_prefix(nul == std::string_view::npos ? input.size() : nul + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section = take_field(input), key = take_field(input), value = take_field(input);
    const std::string before(input);

    const std::string path = (fuzz::scratch().path() / "Tovan.ini").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    SettingsFile file(path);
    file.get_string(section, key);
    file.get_int(section, key, 0);

    const int written = file.write_string(section, key, value);
    const std::string after = read_all(path);
    if (has_break(section) || has_break(key) || has_break(value)) {
        FUZZ_CHECK(written == -1);
        FUZZ_CHECK(after == before);
        return 0;
    }
    FUZZ_CHECK(written == 0);
    FUZZ_CHECK(change_is_confined(before, after, section, key, value));
    if (plain_name(section) && plain_name(key)) {
        if (plain_value(value))
            FUZZ_CHECK(file.get_string(section, key) == value);
        const int number = static_cast<int>(static_cast<std::uint32_t>(size) * 2654435761U);
        FUZZ_CHECK(file.write_int(section, key, number) == 0);
        FUZZ_CHECK(file.get_int(section, key, number ^ 1) == number);
    }
    return 0;
}
