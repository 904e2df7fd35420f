/*
 * Counts the outcomes in device logs and derives rates from them. Each end record is added to four
 * rows at once: the total and those of its image, port and hour. Starts are held by a pairing made
 * anew for each log, and those still open after its last line are counted as unknown. Tallies add
 * up over several add_log() calls, and finish() copies them into ordered lists without changing
 * them.
 */
#include "station/log_summary.h"

#include <algorithm>
#include <chrono>
#include <charconv>

#include "platform/natural_order.h"
#include "text/outside_text.h"

namespace tovan::station {
namespace {

constexpr std::string_view kCompleted = "completed";
constexpr std::string_view kInterrupted = "interrupted";
constexpr std::size_t kHourKeyLength = 13;  // "2026-12-17T07"

// The caller must make sure that `count` characters exist at `at`. Parsing has to use them all, so
// "1x" fails; the sign test turns away "-0", which `value >= 0` alone would let through.
bool digits_at(const std::string& text, std::size_t at, std::size_t count, int& value)
{
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + count, value);
    return error == std::errc() && end == first + count && value >= 0 && first[0] != '-' && first[0] != '+';
}

void tally(TallyRow& row, const std::string& outcome, double start, double end)
{
    // An outcome that is none of the three named ones counts as failed, whatever its text.
    if (outcome == kCompleted)
        ++row.completed;
    else if (outcome == kInterrupted)
        ++row.interrupted;
    else if (outcome == kUnknownOutcome)
        ++row.unknown;
    else
        ++row.failed;
    if (start > 0 && (row.first == 0 || start < row.first))
        row.first = start;
    // A device with no end passes 0 for it, so its start moves `last` instead.
    row.last = std::max(row.last, std::max(end, start));
}

}  // namespace

double TallyRow::yield() const
{
    return judged() ? static_cast<double>(completed) / static_cast<double>(judged()) : 0;
}

// Gives 0 when no start is known or no time has passed. With 30 completed between 07:00 and 07:30,
// `hours` is 0.5 and the rate 60.
double TallyRow::per_hour() const
{
    const double hours = (last - first) / 3600.0;
    return first > 0 && hours > 0 ? static_cast<double>(completed) / hours : 0;
}

double utc_seconds(const std::string& text)
{
    // "YYYY-MM-DDTHH:MM:SS.mmmZ"
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
    // The length is tested first, so that the fixed positions read after it lie inside the text.
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.' || text[23] != 'Z' || !digits_at(text, 0, 4, year) ||
        !digits_at(text, 5, 2, month) || !digits_at(text, 8, 2, day) || !digits_at(text, 11, 2, hour) ||
        !digits_at(text, 14, 2, minute) || !digits_at(text, 17, 2, second) || !digits_at(text, 20, 3, milli))
        return -1;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Second 60 is let through for a leap second and counts as the first second of the next
    // minute; ok() turns away days such as 30 February.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return -1;
    const auto days_since = sys_days(date).time_since_epoch().count();
    return static_cast<double>(days_since) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + milli / 1000.0;
}

void SummaryBuilder::count(const std::string& sha256, const std::string& image, const std::string& port,
                           const std::string& start, const std::string& end, const std::string& outcome,
                           const std::string& message)
{
    // A time that cannot be read comes back as -1 and is made 0, which tally() takes as no time.
    const double from = std::max(utc_seconds(start), 0.0), to = std::max(utc_seconds(end), 0.0);
    // A device is counted in the hour it ended, or started when it has no end.
    const std::string& when = to > 0 ? end : start;
    // When neither time can be read, the device is counted under an empty hour rather than
    // dropped.
    const std::string hour = utc_seconds(when) > 0 ? when.substr(0, kHourKeyLength) : std::string();
    TallyRow& by_image = images_[sha256];
    by_image.key = sha256;
    // Images are told apart by their hash alone; the name shown is that of the record counted
    // last.
    by_image.label = image;
    TallyRow& by_port = ports_[port];
    by_port.key = by_port.label = port;
    TallyRow& by_hour = hours_[hour];
    by_hour.key = by_hour.label = hour;
    for (TallyRow* row : {&total_, &by_image, &by_port, &by_hour})
        tally(*row, outcome, from, to);
    // Interrupted and unknown outcomes are listed here as well, though they stay out of the yield.
    if (outcome != kCompleted)
        ++failures_[{outcome, one_line(message)}];  // as it reads in a CSV log
}

void SummaryBuilder::add(const LogLine& line)
{
    // `entry` may be null when the line is no record, so that is tested first.
    if (!line.record || line.entry->outcome == kStartedOutcome)
        return;
    const LogEntry& e = *line.entry;
    count(e.sha256, e.image, e.port, e.start, e.end, e.outcome, e.message);
}

void SummaryBuilder::add_unended(const OpenStart& start)
{
    count(start.sha256, start.image, start.port, start.start, {}, kUnknownOutcome, {});
}

int SummaryBuilder::add_log(const std::string& path, Failure& failure)
{
    StartPairing pairing;
    LogReader reader;
    const auto each = [&](const LogLine& line) {
        add(line);
        pairing.add(line);
    };
    // Lines handed on before a failure stay counted, while the starts still open are not added.
    if (reader.read(path, each, failure) != 0)
        return -1;
    for (const OpenStart& start : pairing.unended())
        add_unended(start);
    return 0;
}

LogSummary SummaryBuilder::finish() const
{
    LogSummary summary;
    summary.total = total_;
    for (const auto& [key, row] : images_)
        summary.images.push_back(row);
    for (const auto& [key, row] : ports_)
        summary.ports.push_back(row);
    // The map holds the ports in plain string order, which would put COM10 before COM2. Hours need
    // no sorting, as their fixed-width keys already run in time order.
    std::sort(summary.ports.begin(), summary.ports.end(),
              [](const TallyRow& a, const TallyRow& b) { return natural_less(a.key, b.key); });
    for (const auto& [key, row] : hours_)
        summary.hours.push_back(row);
    for (const auto& [what, count] : failures_)
        summary.failures.push_back({what.first, what.second, count});
    // A stable sort keeps rows of equal count in the map's order, by outcome and then message.
    std::stable_sort(summary.failures.begin(), summary.failures.end(),
                     [](const FailureRow& a, const FailureRow& b) { return a.count > b.count; });
    return summary;
}

}  // namespace tovan::station
