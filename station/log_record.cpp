/*
 * Builds a flat log record from a device's result and writes it as a JSON line or a CSV row. One
 * table of columns serves the CSV header, the rows and the check of an existing log's header, so
 * these cannot drift apart; the JSON writer lists its keys itself and needs the same change by
 * hand. Columns read by csv_columns_of() can be given to csv_record(), which then writes a row
 * that fits that header. The chain's `seq` and `prev` keep their defaults here until the record is
 * appended.
 */
#include "station/log_record.h"

#include <cstdio>
#include <string_view>

#include "text/json_line.h"
#include "text/number_text.h"
#include "text/outside_text.h"

namespace tovan::station {
namespace {

// A CSV field: line breaks made spaces, other control characters (a bare CR
// too) and invalid bytes escaped as on a terminal, so that a record is one
// line; a ' before a value that a spreadsheet would run as a formula; quoted
// when it holds a comma or a quote, with quotes doubled.
std::string csv_field(const std::string& value)
{
    const std::string text = one_line(value);
    std::string field;
    // The first character is tested before outside_text() can rewrite it: a leading tab is still a
    // tab here. "=1+2" becomes "'=1+2".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
        field = "'";
    field += outside_text(text);
    // Line breaks need no test, as one_line() has already taken them out. The value a,"b" comes
    // back as "a,""b""".
    if (field.find_first_of(",\"") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// `value` gives the plain text of a field; csv_record() does the escaping and quoting. The lambdas
// below capture nothing, so they convert to plain function pointers.
struct Column {
    const char* name;
    std::string (*value)(const LogRecord&);
};

// The order here is the order of a new log's header. csv_chained() expects `seq` and `prev` as the
// last two names, so a column added after them would make a new log read as unchained.
const Column kColumns[] = {
    {"start", [](const LogRecord& r) { return r.start; }},
    {"end", [](const LogRecord& r) { return r.end; }},
    {"port", [](const LogRecord& r) { return r.port; }},
    {"vid", [](const LogRecord& r) { return r.vid; }},
    {"pid", [](const LogRecord& r) { return r.pid; }},
    {"serial", [](const LogRecord& r) { return r.serial; }},
    {"product", [](const LogRecord& r) { return r.product; }},
    {"image", [](const LogRecord& r) { return r.image; }},
    {"length", [](const LogRecord& r) { return std::to_string(r.length); }},
    {"sha256", [](const LogRecord& r) { return r.sha256; }},
    {"outcome", [](const LogRecord& r) { return r.outcome; }},
    {"exit", [](const LogRecord& r) { return std::to_string(r.exit); }},
    {"refusal_code", [](const LogRecord& r) { return std::to_string(r.refusal_code); }},
    {"message", [](const LogRecord& r) { return r.message; }},
    {"seconds", [](const LogRecord& r) { return fixed_text(r.seconds, 3); }},
    {"version", [](const LogRecord& r) { return r.version; }},
    {"unit", [](const LogRecord& r) { return std::to_string(r.unit); }},
    {"bytes", [](const LogRecord& r) { return std::to_string(r.bytes); }},
    {"started", [](const LogRecord& r) { return std::to_string(r.started); }},
    {"seq", [](const LogRecord& r) { return std::to_string(r.seq); }},
    {"prev", [](const LogRecord& r) { return r.prev; }},
};

// Matches the exact name, case included, and gives nullptr for an unknown one. The pointer leads
// into the constant table, so it stays valid.
const Column* column_named(const std::string& name)
{
    for (const Column& column : kColumns) {
        if (name == column.name)
            return &column;
    }
    return nullptr;
}

}  // namespace

std::string utc_text(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    // floor() rounds down before 1970 as well, so the time of day is never negative: one
    // millisecond before the epoch gives 1969-12-31T23:59:59.999Z.
    const auto ms = floor<milliseconds>(at);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
    const hh_mm_ss time(ms - day);
    char text[40];
    // A four-digit year gives exactly 24 characters, the one length utc_seconds() accepts when the
    // log is read back.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

LogRecord make_record(const DeviceResult& result, const PortInfo& identity, const LogContext& context)
{
    LogRecord r;
    r.start = utc_text(result.began);
    r.end = utc_text(result.ended);
    r.port = result.port;
    r.vid = identity.vendor_id;
    r.pid = identity.product_id;
    r.serial = identity.serial;
    r.product = identity.product;
    r.image = context.image;
    r.length = context.digest.length;
    r.sha256 = sha256_hex(context.digest.sha256);
    r.outcome = outcome_name(result);
    r.exit = static_cast<int>(result.exit_code());
    // The refusal code, like the byte count below, is taken from the download's outcome only when
    // downloaded() holds; otherwise it is logged as 0.
    r.refusal_code = result.downloaded() ? result.outcome.refusal_code : 0;
    r.message = result.message;
    r.seconds = result.seconds;
    r.version = context.version;
    r.unit = result.unit;
    r.bytes = result.downloaded() ? result.outcome.bytes_accepted : 0;
    r.started = result.start_record;
    return r;
}

// Starts from a full end record, so that the identity and image fields are filled the same way in
// both, then resets what only an end can tell. A new field of that kind in make_record() needs its
// reset here too.
LogRecord make_start_record(const DeviceResult& begun, const PortInfo& identity, const LogContext& context)
{
    LogRecord r = make_record(begun, identity, context);
    r.end.clear();
    r.outcome = kStartedOutcome;
    r.exit = 0;
    r.refusal_code = 0;
    r.message.clear();
    r.seconds = 0;
    r.unit = 0;
    r.bytes = 0;
    r.started = 0;
    return r;
}

std::string json_record(const LogRecord& r)
{
    // `start` has to stay the first key: json_log_line() knows a log of ours by that beginning.
    return JsonLine()
               .add("start", r.start)
               .add("end", r.end)
               .add("port", r.port)
               .add("vid", r.vid)
               .add("pid", r.pid)
               .add("serial", r.serial)
               .add("product", r.product)
               .add("image", r.image)
               .add("length", r.length)
               .add("sha256", r.sha256)
               .add("outcome", r.outcome)
               .add("exit", r.exit)
               .add("refusal_code", r.refusal_code)
               .add("message", r.message)
               .add("seconds", r.seconds)
               .add("version", r.version)
               .add("unit", r.unit)
               .add("bytes", r.bytes)
               .add("started", r.started)
               .add("seq", r.seq)
               .add("prev", r.prev)
               .text() +
           "\n";
}

std::vector<std::string> csv_columns()
{
    std::vector<std::string> names;
    for (const Column& column : kColumns)
        names.emplace_back(column.name);
    return names;
}

std::string csv_header()
{
    std::string header;
    for (const Column& column : kColumns) {
        // An empty header marks the first column, which works because no column name is empty.
        if (!header.empty())
            header += ',';
        header += column.name;
    }
    return header + "\n";
}

// The line must come without its line end, which would otherwise become part of the last name and
// make it unknown. An empty line is refused too, as it yields one empty name. On -1, `columns`
// holds the names up to the one that failed.
int csv_columns_of(const std::string& line, std::vector<std::string>& columns)
{
    const std::string header = line.starts_with(kCsvByteOrderMark) ? line.substr(std::string_view(kCsvByteOrderMark).size()) : line;
    columns.clear();
    for (std::size_t from = 0;; ) {
        const std::size_t comma = header.find(',', from);
        // At the last name `comma` is npos, and the huge count makes substr() run to the end.
        // "start,end" gives "start" from 0 and "end" from 6.
        columns.push_back(header.substr(from, comma - from));
        if (!column_named(columns.back()))
            return -1;
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return 0;
}

bool csv_chained(const std::vector<std::string>& columns)
{
    const std::size_t n = columns.size();
    // The size is tested first because `n - 2` is unsigned and would wrap for a shorter list.
    return n >= 2 && columns[n - 2] == "seq" && columns[n - 1] == "prev";
}

bool json_log_line(std::string_view line)
{
    // Every record begins so; a file that does not is another program's.
    return line.starts_with(R"({"start":")");
}

std::string csv_record(const LogRecord& r, const std::vector<std::string>& columns)
{
    std::string row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column* column = column_named(columns[i]);
        // The index decides on the comma, not an empty row as in csv_header(): a first field may
        // be empty and still needs its separator.
        if (i)
            row += ',';
        // An unknown name still takes up an empty field, so the values after it stay under their
        // own columns.
        row += csv_field(column ? column->value(r) : std::string());
    }
    return row + "\n";
}

}  // namespace tovan::station
