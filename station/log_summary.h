// A summary of device logs: per image (by SHA-256), per port and per hour,
// how many devices completed, failed or were interrupted, and how many have
// an unknown outcome (a start with no end); the yield, the devices per hour,
// and the failures by outcome and device message, largest first.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "station/log_pairing.h"
#include "station/log_reader.h"

namespace tovan::station {

// The outcome counted for a start that no end named.
inline constexpr char kUnknownOutcome[] = "outcome-unknown";

struct TallyRow {
    std::string key;    // the image's SHA-256, the port, or the hour ("2026-12-17T07")
    std::string label;  // the image's name; else the key
    std::uint64_t completed = 0, failed = 0, interrupted = 0, unknown = 0;
    // The first start and the last end, in seconds since 1970; 0 when none.
    double first = 0, last = 0;

    // The devices with a verdict: completed or failed (interrupted and
    // unknown ones have none).
    std::uint64_t judged() const { return completed + failed; }
    // The share of the judged devices that completed; 0 when none is.
    double yield() const;
    // Devices completed an hour, from the first start to the last end.
    double per_hour() const;
};

struct FailureRow {
    std::string outcome, message;
    std::uint64_t count = 0;
};

struct LogSummary {
    TallyRow total;
    std::vector<TallyRow> images, ports, hours;  // by SHA-256, in natural order, in time
    std::vector<FailureRow> failures;            // largest first
};

// Seconds since 1970 of a UTC time as the log writes it
// ("2026-12-17T07:12:22.866Z"); -1 for any other text.
double utc_seconds(const std::string& text);

class SummaryBuilder {
public:
    // Every record of the log at `path`, its starts with no end counted as
    // unknown outcomes (a log's starts pair with its own ends). 0, or -1
    // with `failure`.
    [[nodiscard]] int add_log(const std::string& path, Failure& failure);
    LogSummary finish() const;

private:
    // An end record; a start record counts only once found with no end.
    void add(const LogLine& line);
    void add_unended(const OpenStart& start);
    void count(const std::string& sha256, const std::string& image, const std::string& port,
               const std::string& start, const std::string& end, const std::string& outcome,
               const std::string& message);

    TallyRow total_;
    std::map<std::string, TallyRow> images_, ports_, hours_;
    std::map<std::pair<std::string, std::string>, std::uint64_t> failures_;
};

}  // namespace tovan::station
