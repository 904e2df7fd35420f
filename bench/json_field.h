// One field of a JSON line that tovan-cli printed, without a parser.
#pragma once
#include <charconv>
#include <string>

namespace tovan::bench {

// The value of `"key":` in a JSON line: a string's text or a number's digits.
inline std::string field(const std::string& line, const std::string& key)
{
    const std::string mark = "\"" + key + "\":";
    std::size_t at = line.find(mark);
    if (at == std::string::npos)
        return {};
    at += mark.size();
    if (line[at] == '"')
        return line.substr(at + 1, line.find('"', at + 1) - at - 1);
    return line.substr(at, line.find_first_of(",}", at) - at);
}

// The number of `"key":` in a JSON line, read in no locale; 0 when missing.
inline double number_field(const std::string& line, const std::string& key)
{
    const std::string digits = field(line, key);
    double number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

}  // namespace tovan::bench
