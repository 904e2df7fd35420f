/*
 * Reads one log line, JSON or CSV, into a LogEntry. Both forms are first reduced to an array of
 * string pointers indexed by Field, null where the record lacks the field, and fill() then applies
 * one set of rules to that array. use_csv_header() must succeed before CSV rows are parsed, since
 * it maps the fields to their columns. The pointers refer to the parser's own row or object and
 * are used within a single parse() call.
 */
#include "station/log_entry.h"

#include <charconv>

namespace tovan::station {
namespace {

// Indexed by Field, so the order must stay that of the enum.
constexpr const char* kFieldNames[] = {"start",   "end",     "port", "image", "sha256",
                                       "outcome", "message", "seq",  "prev",  "started"};

bool whole_number(const std::string& text, std::uint64_t& number)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    // The whole text must be digits that fit 64 bits: "12x" stops before the end, "-1" is refused
    // because the type is unsigned, and 18446744073709551616 overflows.
    return error == std::errc() && at == end && !text.empty();
}

bool lower_hex_digest(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A CSV value as it was before the writer put a ' before it to keep a
// spreadsheet from running it as a formula ("\x09" and "\x0d" are a tab and
// a CR, escaped).
void drop_formula_guard(std::string& value)
{
    // A lone ' is kept, and `rest[0]` below needs a character to look at.
    if (value.size() < 2 || value[0] != '\'')
        return;
    const std::string_view rest = std::string_view(value).substr(1);
    // '=A1 becomes =A1, while 'tis keeps its quote, since t starts no formula.
    if (std::string_view("=+-@").find(rest[0]) != std::string_view::npos || rest.starts_with("\\x09") ||
        rest.starts_with("\\x0d"))
        value.erase(0, 1);
}

}  // namespace

int LogEntryParser::use_csv_header(std::string_view header)
{
    csv_ = true;
    for (std::size_t& column : columns_)
        column = kNone;
    if (row_.parse(header) != 0)
        return -1;
    column_count_ = row_.size();
    for (std::size_t i = 0; i < row_.size(); ++i) {
        for (int f = 0; f < kFieldCount; ++f) {
            // The first of two columns with the same name wins. Unknown columns are passed over
            // but still count towards `column_count_`.
            if (row_[i] == kFieldNames[f] && columns_[f] == kNone)
                columns_[f] = i;
        }
    }
    for (Field needed : {kStart, kEnd, kPort, kSha256, kOutcome}) {
        if (columns_[needed] == kNone)
            return -1;
    }
    // The chain's two columns come together or not at all.
    return (columns_[kSeq] == kNone) == (columns_[kPrev] == kNone) ? 0 : -1;
}

int LogEntryParser::parse(std::string_view line, LogEntry& entry)
{
    const std::string* values[kFieldCount] = {};
    if (csv_) {
        // An equal cell count refuses a row cut before its last cell, and keeps the indexes in
        // `columns_` within the row.
        if (row_.parse(line) != 0 || row_.size() != column_count_)
            return -1;
        for (int f = 0; f < kFieldCount; ++f) {
            if (columns_[f] != kNone)
                values[f] = &row_[columns_[f]];
        }
        if (fill(values, entry) != 0)
            return -1;
        for (std::string* text : {&entry.port, &entry.image, &entry.message})
            drop_formula_guard(*text);
        return 0;
    }
    if (object_.parse(line) != 0)
        return -1;
    for (int f = 0; f < kFieldCount; ++f) {
        const JsonField* field = object_.find(kFieldNames[f]);
        if (!field)
            continue;
        // Only seq and started must be JSON numbers, the other fields strings: "seq":"7" makes the
        // line no record.
        const bool number = f == kSeq || f == kStarted;
        if ((field->kind == JsonKind::Number) != number || (!number && field->kind != JsonKind::String))
            return -1;
        values[f] = &field->value;
    }
    return fill(values, entry);
}

int LogEntryParser::fill(const std::string* (&values)[kFieldCount], LogEntry& entry)
{
    for (Field needed : {kStart, kEnd, kPort, kSha256, kOutcome}) {
        if (!values[needed])
            return -1;
    }
    const auto text = [&values](Field f) { return values[f] ? *values[f] : std::string(); };
    // `entry` is written before the chain's values are checked, so after -1 it can hold part of a
    // record.
    entry.start = text(kStart);
    entry.end = text(kEnd);
    entry.port = text(kPort);
    entry.image = text(kImage);
    entry.sha256 = text(kSha256);
    entry.outcome = text(kOutcome);
    entry.message = text(kMessage);
    // Either value alone marks the entry as chained and then fails the check below. A seq of 0
    // fails too, since 0 stands for no seq.
    entry.chained = values[kSeq] || values[kPrev];
    entry.seq = 0;
    entry.prev.clear();
    entry.started = 0;
    if (entry.chained) {
        if (!values[kSeq] || !values[kPrev] || !whole_number(*values[kSeq], entry.seq) || entry.seq == 0 ||
            !lower_hex_digest(*values[kPrev]))
            return -1;
        entry.prev = *values[kPrev];
    }
    // A start record may leave its own `started` empty.
    if (values[kStarted] && !values[kStarted]->empty() && !whole_number(*values[kStarted], entry.started))
        return -1;
    return 0;
}

}  // namespace tovan::station
