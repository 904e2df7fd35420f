/*
 * Flattens the result of one device attempt, with the port's USB identity and the run's shared
 * context, into a LogRecord of plain values, then renders that record as a JSON line or a CSV row.
 * The CSV header and row are tied by position alone: a field added to one has to go in the same
 * place in the other. JSON carries the same names as keys, so a new column belongs there too.
 */
#include "cli/log_record.h"

#include <cstdio>

#include "cli/json_line.h"

namespace tovan::cli {
namespace {

// A CSV field: quoted when it holds a comma, a quote or a line end, with
// quotes doubled. Line ends become blanks so that a record is one line.
std::string csv_field(const std::string& text)
{
    // The quotes can be added last because doubling happens on the way: a,"b" is gathered as
    // a,""b"" and comes back as "a,""b""". A CR LF pair gives two blanks, and a blank put in for a
    // line end does not by itself call for quotes.
    std::string field;
    bool quote = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            field += ' ';
            continue;
        }
        if (c == '"' || c == ',')
            quote = true;
        if (c == '"')
            field += '"';
        field += c;
    }
    return quote ? "\"" + field + "\"" : field;
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

}  // namespace

std::string utc_text(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    // floor rounds towards the past, where a plain cast rounds towards zero, so `ms - day` is
    // never negative even before 1970. One millisecond before the epoch gives 1969-12-31 and
    // 23:59:59.999.
    const auto ms = floor<milliseconds>(at);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
    const hh_mm_ss time(ms - day);
    char text[40];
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
    // When the port itself failed, the outcome's refusal code is not taken over and 0 is recorded.
    r.refusal_code = result.port_failed ? 0 : result.outcome.refusal_code;
    r.message = result.message;
    r.seconds = result.seconds;
    r.version = context.version;
    return r;
}

std::string json_record(const LogRecord& r)
{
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
               .text() +
           "\n";
}

std::string csv_header()
{
    return "start,end,port,vid,pid,serial,product,image,length,sha256,outcome,exit,refusal_code,message,seconds,"
           "version\n";
}

std::string csv_record(const LogRecord& r)
{
    const std::string fields[] = {r.start,   r.end,         r.port,   r.vid,
                                  r.pid,     r.serial,      r.product, r.image,
                                  std::to_string(r.length), r.sha256, r.outcome, std::to_string(r.exit),
                                  std::to_string(r.refusal_code), r.message, seconds_text(r.seconds), r.version};
    std::string row;
    for (const std::string& field : fields) {
        // The comma depends on the row already having text, so the first field must not be empty.
        // `start` meets this, as make_record fills it from utc_text; an empty field further on
        // still gets its comma.
        if (!row.empty())
            row += ',';
        row += csv_field(field);
    }
    return row + "\n";
}

}  // namespace tovan::cli
