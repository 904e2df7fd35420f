#include "app/settings_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

namespace {

// ---- Reading and writing whole files --------------------------------------

enum class ReadResult { Ok, Missing, Error };

ReadResult read_whole_file(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Error;

    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<size_t>(st.st_size));

    // Read straight into the string, growing it as needed.
    size_t used = 0;
    for (;;) {
        if (out.size() - used < 4096)
            out.resize(used + 4096 > out.capacity() ? used + 4096 : out.capacity());
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            out.clear();
            return ReadResult::Error;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    return ReadResult::Ok;
}

bool write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces `path` with `data` through a temporary file in the same folder and
// a rename, so readers and crashes only ever see the old or the new file.
// `old_mode` holds the permission bits to keep; a new file gets the usual
// 0666 less the umask.
int replace_file(const std::string& path, const std::string& data, std::optional<mode_t> old_mode)
{
    static std::atomic<unsigned> counter{0};

    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = folder + ".tovan-settings." + std::to_string(::getpid()) + "." +
              std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;

    bool ok = write_all(fd, data);
    if (ok && old_mode)
        ok = ::fchmod(fd, *old_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return -1;
    }

    // Make the rename itself durable; the new contents are in place already,
    // so a failure here does not fail the write.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Writes go to the file a symbolic link points at, so the link survives.
std::string resolve_target(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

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
// file, section or key is absent or the file cannot be read.
std::optional<std::string> lookup(const std::string& path, const std::string& section, const std::string& key)
{
    std::string text;
    if (read_whole_file(path, text) != ReadResult::Ok)
        return std::nullopt;
    const std::vector<Line> lines = split_lines(text);
    const auto range = find_section(lines, section);
    if (!range)
        return std::nullopt;
    const auto index = find_key(lines, *range, key);
    if (!index)
        return std::nullopt;
    return std::string(unquote(lines[*index].value));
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

int SettingsFile::write_string(const std::string& section, const std::string& key, const std::string& value)
{
    if (has_line_break(section) || has_line_break(key) || has_line_break(value))
        return -1;

    const std::string target = resolve_target(path_);
    std::string text;
    std::optional<mode_t> old_mode;
    switch (read_whole_file(target, text)) {
    case ReadResult::Error:
        return -1;  // never replace a file we could not read
    case ReadResult::Missing:
        break;
    case ReadResult::Ok: {
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0)
            return -1;
        old_mode = st.st_mode;
        break;
    }
    }

    // New lines follow the file's first line ending; a new file uses "\n",
    // the native ending here.
    const size_t first_nl = text.find('\n');
    const std::string eol = first_nl != std::string::npos && first_nl > 0 && text[first_nl - 1] == '\r'
                                ? "\r\n"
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

    return replace_file(target, out, old_mode);
}

int SettingsFile::write_int(const std::string& section, const std::string& key, int value)
{
    return write_string(section, key, std::to_string(value));
}

}  // namespace tovan
