#include "cli/plain_reporter.h"

#include <algorithm>

#include "cli/report_text.h"
#include "res/texts.h"
#include "text/number_text.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

std::string one_line(const std::string& text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// The port column is as wide as its longest name up to this; a longer name
// gets a line of its own above its row, so the other columns stay in place.
constexpr std::size_t kPortColumnMax = 40;

// `text` filled with blanks to `width` columns.
std::string padded(const std::string& text, std::size_t width)
{
    const std::size_t used = shown_columns(text);
    return text + std::string(used < width ? width - used : 0, ' ');
}

// The columns after the port's: outcome, bytes, time, message.
std::string summary_columns(const char* outcome, const char* bytes, const char* time, const std::string& message)
{
    char row[96];
    std::snprintf(row, sizeof row, "  %-18s  %10s  %9s  ", outcome, bytes, time);
    return row + message + "\n";
}

std::string summary_table(const std::vector<DeviceResult>& results)
{
    std::vector<std::string> ports;
    std::size_t port_width = 4;
    for (const DeviceResult& r : results) {
        ports.push_back(outside_text(r.port));
        port_width = std::max(port_width, std::min(kPortColumnMax, shown_columns(ports.back())));
    }
    std::string table = std::string(text::kCliSummaryHeader) + "\n";
    table += padded("PORT", port_width) + summary_columns("OUTCOME", "BYTES", "TIME", "MESSAGE");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const DeviceResult& r = results[i];
        const bool own_line = shown_columns(ports[i]) > port_width;
        if (own_line)
            table += ports[i] + "\n";
        const std::string bytes = std::to_string(r.outcome.bytes_sent), seconds = fixed_text(r.seconds, 1) + " s";
        table += padded(own_line ? "" : ports[i], port_width) +
                 summary_columns(outcome_name(r), bytes.c_str(), seconds.c_str(), outside_text(one_line(r.message)));
    }
    return table;
}

}  // namespace

void PlainReporter::on_started(const DeviceView& v)
{
    log(out(), fill_text(text::kCliSending, {outside_text(v.port), std::to_string(v.layout.length), std::to_string(v.layout.blocks),
                                             std::to_string(v.layout.tail_wire_size())}) +
                   "\n");
}

void PlainReporter::on_accepted(const DeviceView& v, const Unit& unit)
{
    log(out(), label(v) + "block " + std::to_string(unit.index) + "/" + std::to_string(v.layout.blocks + 1) +
                   " accepted, " + progress_text(v, now()) + "\n");
}

void PlainReporter::on_settling(const DeviceView& v, bool first)
{
    if (first)
        log(out(), label(v) + "settling " + std::to_string(v.settle_index + 1) + "/" +
                       std::to_string(v.settle_count) + ": " + std::to_string((v.settle_left_ms + 999) / 1000) +
                       " s\n");
}

void PlainReporter::on_completed(const DeviceView& v)
{
    log(out(), prefixed(label(v), std::string(text::kCompletionCaption) + "\n" + text::kCompletionText));
}

void PlainReporter::on_finished(const DeviceView& v, const DeviceResult&)
{
    log(out(), label(v) + "done: " + v.outcome + "\n");
}

void PlainReporter::on_summary(const std::vector<DeviceResult>& results, int)
{
    log(out(), summary_table(results));
}

void PlainReporter::on_plugged(const DeviceView& v, const PortInfo& identity)
{
    log(out(), fill_text(text::kCliPlugged, {outside_text(v.port), usb_identity(identity)}) + "\n");
}

void PlainReporter::on_remove(const DeviceView& v)
{
    log(out(), fill_text(text::kCliRemoveDevice, {outside_text(v.port), v.outcome}) + "\n");
}

void PlainReporter::on_removed(const DeviceView& v)
{
    log(out(), fill_text(text::kCliRemoved, {outside_text(v.port)}) + "\n");
}

void PlainReporter::on_tally()
{
    log(out(), tally_text(*current_tally()) + "\n");
}

void PlainReporter::on_station_end(int)
{
    on_tally();
}

}  // namespace tovan::cli
