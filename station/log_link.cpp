/*
 * Hashes log lines and reads a record's seq from the end of its line without parsing the rest.
 * chained_seq() strips the line from the right, first the closing characters, then the 64 hex
 * digits, then the text before them, until the seq's digits stand last. It therefore relies on seq
 * and prev being the last two fields, in that order.
 */
#include "station/log_link.h"

#include <algorithm>
#include <charconv>

#include "transfer/sha256.h"

namespace tovan::station {
namespace {

constexpr std::size_t kHexDigits = 64;

bool hex_digest(std::string_view text)
{
    return text.size() == kHexDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The decimal number that `line` ends with, just after `before`.
bool number_after(std::string_view line, std::string_view before, std::uint64_t& number)
{
    // In `,"seq":42` the last non-digit is at 6, so `digits` is 9 - 7 = 2. When the line is all
    // digits, npos + 1 wraps to 0 and the whole line counts.
    const std::size_t digits = line.size() - std::min(line.size(), line.find_last_not_of("0123456789") + 1);
    if (digits == 0 || !line.substr(0, line.size() - digits).ends_with(before))
        return false;
    const std::string_view text = line.substr(line.size() - digits);
    return std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
}

}  // namespace

LogHead empty_log_head() { return {0, std::string(kHexDigits, '0')}; }

Sha256Digest line_hash(std::string_view line)
{
    Sha256 sha;
    sha.update(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    return sha.finish();
}

std::string line_sha256(std::string_view line)
{
    return sha256_hex(line_hash(line));
}

bool chained_seq(std::string_view line, bool csv, std::uint64_t& seq)
{
    // JSON: ...,"seq":N,"prev":"<64 hex>"}   CSV: ...,N,<64 hex>
    const std::string_view tail = csv ? "" : "\"}";
    const std::string_view open = csv ? "," : ",\"prev\":\"";
    // The length is tested up front so that no removal below can run past the line's front.
    if (!line.ends_with(tail) || line.size() < tail.size() + kHexDigits + open.size())
        return false;
    line.remove_suffix(tail.size());
    if (!hex_digest(line.substr(line.size() - kHexDigits)))
        return false;
    line.remove_suffix(kHexDigits);
    if (!line.ends_with(open))
        return false;
    line.remove_suffix(open.size());
    return number_after(line, csv ? "," : ",\"seq\":", seq);
}

}  // namespace tovan::station
