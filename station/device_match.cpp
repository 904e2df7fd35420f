/*
 * Reads a match as either a selector or a glob pattern, with an empty pattern marking the
 * selector; matching and printing both branch on that mark.
 */
#include "station/device_match.h"

namespace tovan::station {

int parse_match(const std::string& text, DeviceMatch& match)
{
    // Clears a reused match: an old pattern left in it would hide the new selector.
    match = {};
    if (looks_like_selector(text))
        return parse_selector(text, match.selector);
    match.pattern = text;
    return 0;
}

bool device_matches(const DeviceMatch& match, const PortInfo& port)
{
    if (match.pattern.empty())
        return selector_matches(match.selector, port);
    return glob_matches(match.pattern, port.device_path) || glob_matches(match.pattern, port.name);
}

std::string match_text(const DeviceMatch& match)
{
    return match.pattern.empty() ? selector_text(match.selector) : match.pattern;
}

bool glob_matches(const std::string& pattern, const std::string& text)
{
    // Greedy with one step back to the last star: linear in practice, and
    // never exponential.
    std::size_t p = 0, t = 0, star = std::string::npos, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Lets the star take nothing at first and remembers where to come back to.
            star = p++;
            star_t = t;
        } else if (star != std::string::npos) {
            // The last star takes one more character and the rest is tried again: "*B1" on "B0B1"
            // fails at '0', then matches from the second 'B'.
            p = star + 1;
            t = ++star_t;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "COM*" accepts "COM".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace tovan::station
