#include "cli/live_reporter.h"

#include "cli/display_width.h"
#include "cli/report_text.h"
#include "platform/console.h"
#include "station/outside_text.h"

namespace tovan::cli {

using namespace station;
namespace {

constexpr int kBarWidth = 20;

std::string live_line(const DeviceView& v, double now)
{
    if (v.waiting)
        return v.port + " waiting for a device";
    if (v.remove)
        return v.port + " " + v.outcome + ": remove the device";
    if (v.done)
        return v.port + " " + v.outcome;
    if (!v.started)
        return v.port + " opening the port";
    const std::uint64_t total = v.layout.download_length();
    const unsigned filled = total ? static_cast<unsigned>(v.bytes * kBarWidth / total) : kBarWidth;
    std::string line = v.port + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
    if (v.settling) {
        const unsigned waits_left = v.settle_count - v.settle_index - 1;
        line += "settling " + std::to_string(v.settle_index + 1) + "/" + std::to_string(v.settle_count) +
                ": " + std::to_string((v.settle_left_ms + 999) / 1000) + " s, ETA " +
                seconds_text(v.settle_left_ms / 1000.0 + waits_left * (kSettleMs / 1000.0));
    } else {
        line += progress_text(v, now);
    }
    return line;
}

}  // namespace

void LiveReporter::log(std::FILE* stream, const std::string& text)
{
    erase_live();
    flush(out());
    PlainReporter::log(stream, text);
    draw_live();
}

void LiveReporter::redraw()
{
    erase_live();
    draw_live();
}

void LiveReporter::erase_live()
{
    if (live_lines_ == 0)
        return;
    // Back to the first live line, then clear to the end of the screen.
    flush(out(), write_text(out(), "\x1b[" + std::to_string(live_lines_) + "F\x1b[J") == 0);
    live_lines_ = 0;
}

void LiveReporter::draw_live()
{
    const unsigned columns = terminal_columns(out());
    std::vector<std::string> lines;
    for (const DeviceView& v : views())
        lines.push_back(outside_text(live_line(v, now())));
    if (const Tally* tally = current_tally())
        lines.push_back(tally_text(*tally));
    std::string text;
    for (const std::string& line : lines)
        // One column short of the edge: a line that fills the last column
        // wraps on some consoles.
        text += fit_columns(line, columns > 1 ? columns - 1 : columns) + "\n";
    flush(out(), write_text(out(), text) == 0);
    live_lines_ = lines.size();
}

}  // namespace tovan::cli
