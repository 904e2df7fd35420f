// One line of a device log, read as a JSON record and as a CSV row. A line
// that reads as a flat JSON object must write out (as the log writes its
// records) and read back to the same fields; a CSV row must join (every
// field quoted) and split back to the same fields. The record parser must
// take any line without a sanitizer finding.
#include <cstdint>
#include <string>

#include "finding.h"
#include "station/log_entry.h"
#include "text/csv_row.h"
#include "text/flat_json.h"
#include "text/json_line.h"
#include "text/outside_text.h"

using namespace tovan;

namespace {

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8_length(text.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

void check_json(std::string_view line)
{
    FlatJsonObject object;
    if (object.parse(line) != 0)
        return;
    JsonLine written;
    bool exact = true;
    for (std::size_t i = 0; i < object.size(); ++i) {
        const JsonField& f = object[i];
        exact = exact && valid_utf8(f.key) && (f.kind != JsonKind::String || valid_utf8(f.value));
        if (f.kind == JsonKind::String)
            written.add(f.key, f.value);
        else
            written.add_json(f.key, f.value);
    }
    FlatJsonObject again;
    FUZZ_CHECK(again.parse(written.text()) == 0);
    FUZZ_CHECK(again.size() == object.size());
    for (std::size_t i = 0; exact && i < object.size(); ++i) {
        FUZZ_CHECK(again[i].key == object[i].key);
        FUZZ_CHECK(again[i].kind == object[i].kind);
        FUZZ_CHECK(again[i].value == object[i].value);
    }
}

void check_csv(std::string_view line)
{
    CsvRow row;
    if (row.parse(line) != 0)
        return;
    std::string joined;
    for (std::size_t i = 0; i < row.size(); ++i) {
        joined += i ? ",\"" : "\"";
        for (char c : row[i])
            joined += c == '"' ? std::string("\"\"") : std::string(1, c);
        joined += '"';
    }
    CsvRow again;
    FUZZ_CHECK(again.parse(joined) == 0);
    FUZZ_CHECK(again.size() == row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        FUZZ_CHECK(again[i] == row[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    check_json(line);
    check_csv(line);
    station::LogEntryParser parser;
    station::LogEntry entry;
    (void)parser.parse(line, entry);
    return 0;
}
