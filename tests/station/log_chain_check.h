// Reads a device log back as a reader of the log does: its records' fields
// by name and whether every chained record links to the line before it. The
// chain is worked out here from the log's own rules, with the SHA-256 of
// transfer/ alone, so that a fault of the writer's chain shows; and the
// check `tovan-cli log verify` makes (station/log_chain.h) must agree.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "station/log_chain.h"
#include "station/log_entry.h"
#include "tests/support/chained_log.h"
#include "tests/support/csv_reader.h"
#include "tests/support/json_reader.h"
#include "transfer/sha256.h"

namespace tovan::test {

struct ReadLog {
    // Every record line's fields by name (numbers in JSON as their digits),
    // in the order written.
    std::vector<std::map<std::string, std::string>> records;
    // The records' lines as they stand, without their line ends.
    std::vector<std::string> lines;
    // Where the chain breaks, a line each; empty when it holds.
    std::string faults;
    bool byte_order_mark = false;
};

inline ReadLog read_log(std::string text, bool csv)
{
    ReadLog log;
    log.byte_order_mark = text.starts_with("\xEF\xBB\xBF");
    if (log.byte_order_mark)
        text.erase(0, 3);
    std::vector<std::string> header;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = text.substr(from, nl - from);
        if (csv && header.empty()) {
            header = csv_fields(line);
            continue;
        }
        std::map<std::string, std::string> fields;
        if (csv) {
            const std::vector<std::string> values = csv_fields(line);
            for (std::size_t k = 0; k < std::min(values.size(), header.size()); ++k)
                fields[header[k]] = values[k];
        } else if (Json json; JsonReader::parse(line, json)) {
            for (const auto& [key, value] : json.fields) {
                char number[64];
                std::snprintf(number, sizeof number, "%.17g", value.number);
                fields[key] = value.type == Json::Type::String ? value.string : number;
            }
        }
        log.records.push_back(fields);
        log.lines.push_back(line);
    }
    if (from != text.size())
        log.faults += "the log ends mid-line\n";
    station::LogEntryParser parser;
    station::ChainCheck check;
    station::LogEntry entry;
    std::uint64_t number = 0;
    if (csv && (++number, parser.use_csv_header(text.substr(0, text.find('\n'))) != 0))
        log.faults += "log verify: the header is no log's\n";
    for (const std::string& line : log.lines) {
        const bool record = parser.parse(line, entry) == 0;
        check.add({++number, line, record, record ? &entry : nullptr});
    }
    // A torn line is told by verify, but the chain holds across it.
    if (check.finish().first_break)
        log.faults += "log verify: the chain breaks\n";
    for (std::size_t i = 0; i < log.records.size(); ++i) {
        const auto& record = log.records[i];
        if (record.count("seq") == 0)
            continue;  // an older version's record, or a torn one
        const bool after_chained = i > 0 && log.records[i - 1].count("seq") != 0;
        const std::string seq =
            after_chained ? std::to_string(std::stoull(log.records[i - 1].at("seq")) + 1) : std::to_string(i + 1);
        const std::string prev = i == 0 ? std::string(64, '0') : line_sha256(log.lines[i - 1]);
        if (record.at("seq") != seq)
            log.faults += "record " + std::to_string(i + 1) + ": seq " + record.at("seq") + ", not " + seq + "\n";
        if (record.count("prev") == 0 || record.at("prev") != prev)
            log.faults += "record " + std::to_string(i + 1) + ": prev does not name the line before\n";
    }
    return log;
}

}  // namespace tovan::test
