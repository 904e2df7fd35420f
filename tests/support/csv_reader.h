// CSV read as a spreadsheet reads it: quoted fields with doubled quotes, and
// a line end inside quotes belongs to the field.
#pragma once
#include <string>
#include <vector>

namespace tovan::test {

inline std::vector<std::vector<std::string>> csv_rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            row.back() += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            row.emplace_back();
        } else if (c == '\n' && !quoted) {
            rows.push_back(row);
            row.assign(1, {});
        } else {
            row.back() += c;
        }
    }
    if (row.size() > 1 || !row.back().empty())
        rows.push_back(row);
    return rows;
}

// The fields of one CSV line.
inline std::vector<std::string> csv_fields(const std::string& line)
{
    const std::vector<std::vector<std::string>> rows = csv_rows(line);
    return rows.empty() ? std::vector<std::string>(1) : rows.front();
}

}  // namespace tovan::test
