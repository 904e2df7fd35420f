/*
 * Turns station events into lines of plain text on out(). show() picks the wording by event type,
 * sends download progress on to progress(), and leaves the events it has no words for to
 * TextReporter. Port names, messages and tallies are read from the views and the current tally,
 * which must be up to date when an event is shown. The lines go through log() and not straight to
 * the stream, because LiveReporter overrides it to write above its live lines.
 */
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

// The port column is as wide as its longest name up to this; a longer name
// gets a line of its own above its row, so the other columns stay in place.
constexpr std::size_t kPortColumnMax = 40;

// `text` filled with blanks to `width` columns.
std::string padded(const std::string& text, std::size_t width)
{
    // Counts the columns shown, not bytes. A longer text is returned whole, and the test keeps the
    // unsigned subtraction from wrapping.
    const std::size_t used = shown_columns(text);
    return text + std::string(used < width ? width - used : 0, ' ');
}

// The columns after the port's: outcome, bytes, time, message.
std::string summary_columns(const char* outcome, const char* bytes, const char* time, const std::string& message)
{
    // The buffer holds the three short columns, 45 characters with their gaps when none overflows
    // its width; snprintf would cut them at 95. The message can be of any length and is therefore
    // appended outside the buffer.
    char row[96];
    std::snprintf(row, sizeof row, "  %-18s  %10s  %9s  ", outcome, bytes, time);
    return row + message + "\n";
}

std::string summary_table(const std::vector<DeviceResult>& results)
{
    std::vector<std::string> ports;
    // Starts at the width of the heading "PORT". Names of 5 and 50 columns give min(40, 50) = 40,
    // so one very long name cannot push the other columns further out.
    std::size_t port_width = 4;
    for (const DeviceResult& r : results) {
        ports.push_back(outside_text(r.port));
        port_width = std::max(port_width, std::min(kPortColumnMax, shown_columns(ports.back())));
    }
    std::string table = std::string(text::kCliSummaryHeader) + "\n";
    table += padded("PORT", port_width) + summary_columns("OUTCOME", "BYTES", "TIME", "MESSAGE");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const DeviceResult& r = results[i];
        // True just for names over kPortColumnMax, as the column is at least as wide as any
        // shorter one. Such a name goes on the line above, and its row starts with a blank port
        // cell of the full width.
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

void PlainReporter::show(const StationEvent& event)
{
    namespace on = station::event;
    // A lambda for an exact event type wins over the generic one at the end, which passes the rest
    // to TextReporter. A new event type therefore compiles without a case here and gets whatever
    // TextReporter does with it.
    std::visit(
        OnEvent{
            [this, &event](const on::Progress& e) {
                // The progress line goes out before the event's wire trace. Both calls are needed,
                // since progress() does not write the trace.
                progress(view(e.slot), e.event);
                TextReporter::show(event);  // the wire trace
            },
            [this](const on::Settling& e) {
                const DeviceView& v = view(e.slot);
                // Settling events repeat while a wait runs, and just the first of a wait gets a
                // line. The index counts from 0 and is shown from 1. The time left is rounded up
                // to whole seconds: 1500 ms reads as 2 s, 2000 ms as 2 s and 1 ms as 1 s, so a
                // wait still running is not shown as 0 s.
                if (e.first)
                    log(out(), label(v) + "settling " + std::to_string(v.settle_index + 1) + "/" +
                                   std::to_string(v.settle_count) + ": " +
                                   std::to_string((v.settle_left_ms + 999) / 1000) + " s\n");
            },
            [this](const on::Finished& e) { log(out(), label(view(e.slot)) + "done: " + view(e.slot).outcome + "\n"); },
            [this](const on::Plugged& e) {
                log(out(), fill_text(text::kCliPlugged, {outside_text(view(e.slot).port), usb_identity(e.identity)}) +
                               "\n");
            },
            [this](const on::RemoveDevice& e) {
                const DeviceView& v = view(e.slot);
                log(out(), fill_text(text::kCliRemoveDevice, {outside_text(v.port), v.outcome}) + "\n");
            },
            [this](const on::Removed& e) {
                log(out(), fill_text(text::kCliRemoved, {outside_text(view(e.slot).port)}) + "\n");
            },
            [this](const on::TallyChanged&) { log(out(), tally_text(*current_tally()) + "\n"); },
            // A send that did not start has no table.
            [this](const on::Ended& e) {
                // Without results the end is told by the tally, which must then exist, as it is
                // dereferenced untested. With results the table is written unless there is a
                // refusal.
                if (!e.results)
                    log(out(), tally_text(*current_tally()) + "\n");
                else if (e.refusal.empty())
                    log(out(), summary_table(*e.results));
                // Stands apart from the choice above, so the log's head is told after a tally, a
                // table or a refusal alike; an empty hash means there is none to tell.
                if (!e.log_head.sha256.empty())
                    log(out(), log_head_text(e.log_head));
            },
            [this, &event](const auto&) { TextReporter::show(event); },
        },
        event);
}

// Words the start, the accepted units and the completion of one device's download; other download
// events give no line here. The sizes come from the view's layout, which has to be filled in
// before Started is shown.
void PlainReporter::progress(const DeviceView& v, const DownloadEvent& event)
{
    std::visit(OnEvent{
                   [&](const tovan::event::Started&) {
                       log(out(), fill_text(text::kCliSending,
                                            {outside_text(v.port), std::to_string(v.layout.length),
                                             std::to_string(v.layout.blocks), std::to_string(v.layout.tail_wire_size())}) +
                                      "\n");
                   },
                   [&](const tovan::event::UnitAccepted& e) {
                       // The total is one more than the layout's block count, so a layout of 10
                       // blocks is shown as "/11".
                       log(out(), label(v) + "block " + std::to_string(e.unit.index) + "/" +
                                      std::to_string(v.layout.blocks + 1) + " accepted, " + progress_text(v, now()) +
                                      "\n");
                   },
                   [&](const tovan::event::Completed&) {
                       log(out(), prefixed(label(v), std::string(text::kCompletionCaption) + "\n" +
                                                         text::kCompletionText));
                   },
                   [](const auto&) {},
               },
               event);
}

}  // namespace tovan::cli
