#include "cli/plain_reporter.h"

#include <algorithm>

#include "cli/report_text.h"
#include "cli/text_fill.h"
#include "res/texts.h"

namespace tovan::cli {
namespace {

std::string one_line(const std::string& text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

std::string summary_table(const std::vector<DeviceResult>& results)
{
    std::size_t port_width = 4;
    for (const DeviceResult& r : results)
        port_width = std::max(port_width, r.port.size());
    std::string table = std::string(text::kCliSummaryHeader) + "\n";
    char row[512];
    std::snprintf(row, sizeof row, "%-*s  %-18s  %10s  %9s  %s\n", static_cast<int>(port_width), "PORT", "OUTCOME",
                  "BYTES", "TIME", "MESSAGE");
    table += row;
    for (const DeviceResult& r : results) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
        std::snprintf(row, sizeof row, "%-*s  %-18s  %10llu  %9s  ", static_cast<int>(port_width), r.port.c_str(),
                      outcome_name(r), static_cast<unsigned long long>(r.outcome.bytes_sent), seconds);
        table += row + one_line(r.message) + "\n";
    }
    return table;
}

}  // namespace

void PlainReporter::on_started(const DeviceView& v)
{
    log(out(), fill_text(text::kCliSending, {v.port, std::to_string(v.layout.length), std::to_string(v.layout.blocks),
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
    log(out(), fill_text(text::kCliPlugged, {v.port, usb_identity(identity)}) + "\n");
}

void PlainReporter::on_remove(const DeviceView& v)
{
    log(out(), fill_text(text::kCliRemoveDevice, {v.port, v.outcome}) + "\n");
}

void PlainReporter::on_removed(const DeviceView& v)
{
    log(out(), fill_text(text::kCliRemoved, {v.port}) + "\n");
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
