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

Reporter::Reporter(std::FILE* out, std::FILE* err, TraceOptions trace, const std::vector<std::string>& ports,
                   std::function<double()> clock)
    : clock_(std::move(clock)), out_(out), err_(err), trace_(trace)
{
    for (const std::string& port : ports) {
        DeviceView view;
        view.port = port;
        views_.push_back(view);
    }
}

void Reporter::log(std::FILE* stream, const std::string& text)
{
    // Whatever a line holds from outside the program reaches the terminal
    // escaped; the JSON lines have nothing left to escape.
    flush(stream, write_text(stream, outside_text(text, LineEnds::Keep)) == 0);
}

void Reporter::flush(std::FILE* stream, bool written)
{
    // A failed write leaves errno behind, and the stream's error mark where
    // the stream wrote; the first is kept, and the downloads go on whatever
    // became of their output.
    if ((!written || std::fflush(stream) != 0 || std::ferror(stream)) && stream == out_ && out_error_ == 0)
        out_error_ = errno != 0 ? errno : EIO;
}

void Reporter::image_failed(const std::string& image, const std::string& message, const std::string& hint)
{
    std::lock_guard lock(mutex_);
    // Nothing has been shown yet: the message is all there is.
    Reporter::log(err_, image + ": " + message + "\n" + hint + "\n");
}

void Reporter::refused(int exit_status, const std::string& message)
{
    std::lock_guard lock(mutex_);
    on_refused(exit_status, message);
    report_output_error();
}

void Reporter::started(std::size_t device, const ImageLayout& layout)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    v.layout = layout;
    v.started = true;
    v.since = clock_();
    on_started(v);
}

void Reporter::accepted(std::size_t device, const Unit& unit)
{
    std::lock_guard lock(mutex_);
    if (unit.kind == UnitKind::StartFrame)
        return;
    DeviceView& v = views_[device];
    v.bytes += unit.size;
    on_accepted(v, unit);
}

void Reporter::settling(std::size_t device, unsigned index, unsigned count, unsigned left_ms, bool first)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    v.settling = true;
    v.settle_index = index;
    v.settle_count = count;
    v.settle_left_ms = left_ms;
    on_settling(v, first);
}

void Reporter::message(std::size_t device, const std::string& text)
{
    std::lock_guard lock(mutex_);
    log(err_, prefixed(label(views_[device]), text));
}

void Reporter::port_busy(std::size_t device, const std::string& text)
{
    std::lock_guard lock(mutex_);
    log(err_, prefixed(label(views_[device]), text));
    on_port_busy(views_[device], text);
}

void Reporter::completed(std::size_t device)
{
    std::lock_guard lock(mutex_);
    on_completed(views_[device]);
}

void Reporter::written(std::size_t device, const Unit& unit)
{
    std::lock_guard lock(mutex_);
    on_written(views_[device], unit);
}

void Reporter::reply_read(std::size_t device, const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    std::lock_guard lock(mutex_);
    on_read(views_[device], frame, delivered, failed);
}

void Reporter::finished(std::size_t device, const DeviceResult& result, const std::string& hint)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    v.done = true;
    v.end_time = clock_();
    v.settling = false;
    v.outcome = outcome_name(result);
    if (!hint.empty())
        log(err_, label(v) + hint + "\n");
    on_finished(v, result);
}

void Reporter::summary(const std::vector<DeviceResult>& results, int exit_status)
{
    std::lock_guard lock(mutex_);
    on_summary(results, exit_status);
    report_output_error();
}

void Reporter::report_output_error()
{
    if (out_error_ != 0)
        print_text(err_, "%s\n",
                     fill_text(text::kCliOutputFailed, {error_description(out_error_), std::to_string(out_error_)})
                         .c_str());
}

void Reporter::stopping()
{
    std::lock_guard lock(mutex_);
    log(err_, std::string(text::kCliStopping) + "\n");
    on_stopping();
}

void Reporter::notice(const std::string& text)
{
    std::lock_guard lock(mutex_);
    log(err_, text + "\n");
}

void Reporter::notice(const station::event::Notice& notice)
{
    std::lock_guard lock(mutex_);
    log(err_, notice.text + "\n");
    on_notice(notice);
}

std::size_t Reporter::add_slot(const std::string& port)
{
    std::lock_guard lock(mutex_);
    DeviceView view;
    view.port = port;
    view.waiting = true;
    views_.push_back(view);
    return views_.size() - 1;
}

void Reporter::plugged(std::size_t device, const PortInfo& identity)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    DeviceView fresh;
    fresh.port = v.port;
    v = fresh;
    on_plugged(v, identity);
}

void Reporter::remove_device(std::size_t device)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    v.remove = true;
    on_remove(v);
}

void Reporter::removed(std::size_t device)
{
    std::lock_guard lock(mutex_);
    DeviceView& v = views_[device];
    v.remove = false;
    v.waiting = true;
    on_removed(v);
}

void Reporter::tally(const Tally& tally)
{
    std::lock_guard lock(mutex_);
    tally_ = tally;
    has_tally_ = true;
    on_tally();
}

void Reporter::station_end(const Tally& tally, int exit_status)
{
    std::lock_guard lock(mutex_);
    tally_ = tally;
    has_tally_ = true;
    on_station_end(exit_status);
    report_output_error();
}

void Reporter::resized()
{
    std::lock_guard lock(mutex_);
    on_resized();
}

}  // namespace tovan::cli
