#include "cli/live_reporter.h"

#include "cli/display_width.h"
#include "cli/live_layout.h"
#include "cli/report_text.h"
#include "platform/console.h"
#include "text/outside_text.h"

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

LiveSlot live_slot(const DeviceView& v, double now)
{
    using State = LiveSlot::State;
    const State state = v.waiting ? State::Idle : v.done ? State::Ended : State::Busy;
    return {outside_text(v.port), outside_text(live_line(v, now)), state, v.end_time};
}

}  // namespace

LiveReporter::LiveReporter(std::FILE* out, std::FILE* err, TraceOptions trace, std::function<double()> clock)
    : PlainReporter(out, err, trace, std::move(clock)), resize_watch_([this] { resized(); })
{
}

void LiveReporter::show(const StationEvent& event)
{
    namespace on = station::event;
    // What the live lines show is drawn there in place of the plain lines.
    const bool drawn = std::visit(OnEvent{
                                      [](const on::Progress& e) {
                                          return std::holds_alternative<tovan::event::UnitAccepted>(e.event);
                                      },
                                      [](const on::Settling&) { return true; },
                                      [](const on::Finished&) { return true; },
                                      [](const on::RemoveDevice&) { return true; },
                                      [](const on::Removed&) { return true; },
                                      [](const on::TallyChanged&) { return true; },
                                      [](const on::Ended& e) { return !e.results; },
                                      [](const auto&) { return false; },
                                  },
                                  event);
    if (drawn)
        redraw();
    else
        PlainReporter::show(event);
    // A station's head goes under its last tally, which stays as drawn.
    const auto* ended = std::get_if<on::Ended>(&event);
    if (ended && !ended->results && !ended->log_head.sha256.empty()) {
        flush(out(), write_text(out(), log_head_text(ended->log_head)) == 0);
        drawn_widths_.clear();
    }
}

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
    if (drawn_widths_.empty())
        return;
    // A terminal that was made narrower wrapped the lines drawn wider than
    // it is now: each takes as many rows as its width asks.
    const unsigned columns = terminal_size(out()).columns;
    std::size_t rows = 0;
    for (const unsigned width : drawn_widths_)
        rows += width > columns ? (width + columns - 1) / columns : 1;
    // Back to the first live line and clear to the end of the screen: that
    // line on its own, then from the next one down, so that the clearing
    // never starts at the top left corner, where tmux first copies the whole
    // screen into its scrollback.
    flush(out(), write_text(out(), "\x1b[" + std::to_string(rows) + "F\x1b[2K\x1b[E\x1b[J\x1b[F") == 0);
    drawn_widths_.clear();
}

void LiveReporter::draw_live()
{
    std::vector<LiveSlot> slots;
    for (const DeviceView& v : views())
        slots.push_back(live_slot(v, now()));
    const Tally* tally = current_tally();
    std::string text;
    for (const std::string& line : live_layout(slots, tally ? tally_text(*tally) : "", terminal_size(out()))) {
        text += line + "\n";
        drawn_widths_.push_back(display_width(line));
    }
    flush(out(), write_text(out(), text) == 0);
}

}  // namespace tovan::cli
