/*
 * Keeps one DeviceView for each slot up to date from the station's events and passes on to show()
 * what the output is to draw. notify() takes the mutex, lets take_in() update the view and write
 * the stderr messages, and calls show() only if take_in() returned true. Download events arrive
 * wrapped in Progress and go to the second take_in(), which decides the same way. The first
 * failure to write the output is remembered along the way and reported after the Ended event.
 */
#include "cli/reporter.h"

#include <cerrno>
#include <chrono>

#include "cli/report_text.h"
#include "platform/console.h"
#include "platform/system_error.h"
#include "res/texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;

Reporter::Reporter(std::FILE* out, std::FILE* err, TraceOptions trace, std::function<double()> clock)
    : clock_(std::move(clock)), out_(out), err_(err), trace_(trace)
{
}

void Reporter::log(std::FILE* stream, const std::string& text)
{
    // Whatever a line holds from outside the program reaches the terminal
    // escaped; the JSON lines have nothing left to escape.
    flush(stream, write_text(stream, outside_text(text, LineEnds::Keep)) == 0);
}

// Only failures on `out_` are remembered; those on `err_` are dropped. A false `written` skips
// fflush(), so errno still holds the cause of the failed write. The stream's error mark stays set
// once raised, so without the test on out_error_ a later call would replace the first cause.
void Reporter::flush(std::FILE* stream, bool written)
{
    // A failed write leaves errno behind, and the stream's error mark where
    // the stream wrote; the first is kept, and the downloads go on whatever
    // became of their output.
    if ((!written || std::fflush(stream) != 0 || std::ferror(stream)) && stream == out_ && out_error_ == 0)
        out_error_ = errno != 0 ? errno : EIO;
}

void Reporter::notify(const StationEvent& event)
{
    // The mutex is not recursive and stays held through show() and log(), so an override of either
    // must not call notify() or resized().
    std::lock_guard lock(mutex_);
    if (!take_in(event))
        return;
    show(event);
    // Comes after show(), because the closing lines written there may be the first that fail.
    if (std::holds_alternative<station::event::Ended>(event))
        report_output_error();
}

bool Reporter::take_in(const StationEvent& event)
{
    namespace on = station::event;
    return std::visit(
        OnEvent{
            // The digest is shown by the window only; an empty image is told, and sent.
            [this](const on::ImageChecked& e) {
                if (e.length == 0)
                    log(err_, fill_text(text::kCliEmptyImage, {outside_text(e.image)}) + "\n");
                return true;
            },
            [this](const on::ImageFailed& e) {
                // Nothing has been shown yet: the message is all there is.
                Reporter::log(err_, e.image + ": " + e.message + "\n" + e.hint + "\n");
                return true;
            },
            [this](const on::PortsRefused& e) {
                log(err_, "tovan-cli: " + e.message + "\n");
                return true;
            },
            // The slots are added in order, and so are the views.
            [this](const on::SlotAdded& e) {
                // A view's index is its slot number, and the handlers below index views_ without a
                // range check, so a slot must be added before any other event names it.
                DeviceView view;
                view.port = e.port;
                view.waiting = e.waits;
                views_.push_back(view);
                return true;
            },
            [this](const on::Plugged& e) {
                // A new device starts from a fresh view that keeps only the port name. Otherwise
                // its bytes would be added to those of the device before it, and `done`, `waiting`
                // and the old outcome would linger.
                DeviceView& v = views_[e.slot];
                DeviceView fresh;
                fresh.port = v.port;
                v = fresh;
                return true;
            },
            [this](const on::Progress& e) { return take_in(views_[e.slot], e.event); },
            [this](const on::Settling& e) {
                DeviceView& v = views_[e.slot];
                // Stays set until Finished clears it or Plugged replaces the view.
                v.settling = true;
                v.settle_index = e.index;
                v.settle_count = e.count;
                v.settle_left_ms = e.left_ms;
                return true;
            },
            [this](const on::SlotMessage& e) {
                log(err_, prefixed(label(views_[e.slot]), e.text));
                return true;
            },
            [this](const on::Finished& e) {
                DeviceView& v = views_[e.slot];
                v.done = true;
                // Read from the same clock as `since`, so the difference is the download's
                // duration. A device that fails before Started has `since` still at 0, so the
                // difference means something only where `started` is set.
                v.end_time = clock_();
                v.settling = false;
                v.outcome = outcome_name(e.result);
                if (!e.hint.empty())
                    log(err_, label(v) + e.hint + "\n");
                return true;
            },
            [this](const on::RemoveDevice& e) {
                views_[e.slot].remove = true;
                return true;
            },
            [this](const on::Removed& e) {
                views_[e.slot].remove = false;
                // `done`, `bytes` and `outcome` still describe the device just removed until
                // Plugged resets the view.
                views_[e.slot].waiting = true;
                return true;
            },
            [this](const on::TallyChanged& e) {
                tally_ = e.tally;
                has_tally_ = true;
                return true;
            },
            [this](const on::Notice& e) {
                log(err_, e.text + "\n");
                return true;
            },
            [this](const on::Stopping&) {
                log(err_, std::string(text::kCliStopping) + "\n");
                return true;
            },
            // A send has no tally.
            [this](const on::Ended& e) {
                tally_ = e.tally;
                // The presence of `results` marks a send; current_tally() then returns null.
                has_tally_ = !e.results;
                return true;
            },
        },
        event);
}

bool Reporter::take_in(DeviceView& v, const DownloadEvent& event)
{
    namespace download = tovan::event;
    // The result says whether show() gets the event. Kinds without a handler of their own fall to
    // the last one and are not shown.
    return std::visit(OnEvent{
                          [&](const download::Started& e) {
                              v.layout = e.layout;
                              v.started = true;
                              v.since = clock_();
                              return true;
                          },
                          [&](const download::UnitAccepted& e) {
                              // Leaves before the sum, so the start frame counts neither in
                              // `bytes` nor in the rate and percentage drawn from it.
                              if (e.unit.kind == UnitKind::StartFrame)
                                  return false;
                              v.bytes += e.unit.size;
                              return true;
                          },
                          [&](const download::Message& e) {
                              // Already written to stderr here; returning true would hand the same
                              // text to the output as well.
                              log(err_, prefixed(label(v), e.text));
                              return false;
                          },
                          [](const download::Completed&) { return true; },
                          [this](const download::UnitWritten&) { return trace_.on; },
                          [this](const download::ReplyRead&) { return trace_.on; },
                          // The outputs draw their progress from the units accepted.
                          [](const auto&) { return false; },
                      },
                      event);
}

void Reporter::report_output_error()
{
    // Goes to `err_`, since `out_` is the stream that failed.
    if (out_error_ != 0)
        print_text(err_, "%s\n",
                   fill_text(text::kCliOutputFailed, {error_description(out_error_), std::to_string(out_error_)})
                       .c_str());
}

void Reporter::resized()
{
    // The same mutex as notify(), so a redraw cannot fall between a view's update and its drawing.
    std::lock_guard lock(mutex_);
    on_resized();
}

}  // namespace tovan::cli
