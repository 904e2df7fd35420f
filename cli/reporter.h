// The one writer of a send's output, whatever the output is. Every device
// thread reports here; a mutex keeps each line whole and each device's view
// of its download current. What the events look like is up to the output:
// one implementation each for a live terminal, plain lines, JSON lines and
// quiet. Failure messages go to stderr in every output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "station/device_result.h"
#include "station/monotonic_clock.h"
#include "station/station_events.h"
#include "station/tally.h"
#include "transfer/download.h"

namespace tovan::cli {

// What the outputs show of the station engine's results.
using station::DeviceResult;
using station::monotonic_seconds;
using station::Tally;

enum class OutputMode { Terminal, Plain, Json, Quiet };

struct TraceOptions {
    bool on = false;
    bool sector_crcs = false;
};

// What one device's download has shown so far.
struct DeviceView {
    std::string port;
    ImageLayout layout;
    bool started = false;
    bool done = false;
    std::uint64_t bytes = 0;  // accepted after the start frame
    double since = 0;         // when it started, on the reporter's clock
    double end_time = 0;      // when it ended, on the reporter's clock
    unsigned settle_index = 0, settle_count = 0, settle_left_ms = 0;
    bool settling = false;
    std::string outcome;  // outcome_name() once done
    bool waiting = false;  // station: no device in the slot
    bool remove = false;   // station: done, and the device is to be taken out
};

class Reporter {
public:
    // `clock` gives the time in seconds on the monotonic clock.
    Reporter(std::FILE* out, std::FILE* err, TraceOptions trace, const std::vector<std::string>& ports,
             std::function<double()> clock);
    virtual ~Reporter() = default;

    // An image that cannot be sent: the run ends before a port is touched.
    void image_failed(const std::string& image, const std::string& message, const std::string& hint);
    // A send that ends before any device is tried (the image, the log, a port
    // named twice), after its message was told: its summary.
    void refused(int exit_status, const std::string& message);
    void started(std::size_t device, const ImageLayout& layout);
    void accepted(std::size_t device, const Unit& unit);
    // A settling wait, `left_ms` still to go; `first` on its first report.
    void settling(std::size_t device, unsigned index, unsigned count, unsigned left_ms, bool first);
    void message(std::size_t device, const std::string& text);
    // Station: the device's port is held by another program as it appeared,
    // and is waited for; `text` says by whom.
    void port_busy(std::size_t device, const std::string& text);
    void completed(std::size_t device);
    void written(std::size_t device, const Unit& unit);
    void reply_read(std::size_t device, const std::uint8_t* frame, std::size_t delivered, bool failed);
    // The device's end, with the hint for a failure.
    void finished(std::size_t device, const DeviceResult& result, const std::string& hint);
    // The summary, then (once) whether the output could not be written.
    void summary(const std::vector<DeviceResult>& results, int exit_status);
    // A stop was requested: the downloads end once their units are answered.
    void stopping();
    // A line on stderr that concerns no one device.
    void notice(const std::string& text);
    // The same, about the log, the image or the ports: its text on stderr.
    void notice(const station::event::Notice& notice);

    // Station: a slot for the port, empty until a device is plugged in; its index.
    std::size_t add_slot(const std::string& port);
    // A device was plugged into the slot: its view starts afresh.
    void plugged(std::size_t device, const PortInfo& identity);
    // The device's end has been reported: it is to be taken out.
    void remove_device(std::size_t device);
    void removed(std::size_t device);
    void tally(const Tally& tally);
    // The station's end: the tally, then (once) whether the output could not be written.
    void station_end(const Tally& tally, int exit_status);
    // The terminal's size changed.
    void resized();

    const TraceOptions& trace() const { return trace_; }

protected:
    // What each output shows of an event; called with the mutex held, after
    // the device's view took the event in.
    virtual void on_started(const DeviceView& view) = 0;
    virtual void on_accepted(const DeviceView& view, const Unit& unit) = 0;
    virtual void on_settling(const DeviceView& view, bool first) = 0;
    virtual void on_completed(const DeviceView& view) = 0;
    virtual void on_written(const DeviceView& view, const Unit& unit) = 0;
    virtual void on_read(const DeviceView& view, const std::uint8_t* frame, std::size_t delivered,
                         bool failed) = 0;
    virtual void on_finished(const DeviceView& view, const DeviceResult& result) = 0;
    virtual void on_summary(const std::vector<DeviceResult>& results, int exit_status) = 0;
    virtual void on_refused(int, const std::string&) {}
    virtual void on_notice(const station::event::Notice&) {}
    virtual void on_stopping() {}
    virtual void on_port_busy(const DeviceView&, const std::string&) {}
    virtual void on_plugged(const DeviceView&, const PortInfo&) {}
    virtual void on_remove(const DeviceView&) {}
    virtual void on_removed(const DeviceView&) {}
    virtual void on_tally() {}
    virtual void on_station_end(int) {}
    virtual void on_resized() {}

    // Writes `text` (one or more whole lines) to `stream`.
    virtual void log(std::FILE* stream, const std::string& text);
    // Flushes `stream`, keeping the first failure to write the output;
    // `written` false: the write before it failed.
    void flush(std::FILE* stream, bool written = true);

    std::FILE* out() const { return out_; }
    const std::vector<DeviceView>& views() const { return views_; }
    double now() const { return clock_(); }
    // The station's tally; null for a send.
    const Tally* current_tally() const { return has_tally_ ? &tally_ : nullptr; }

private:
    void report_output_error();

    std::function<double()> clock_;
    std::mutex mutex_;
    std::FILE* out_;
    std::FILE* err_;
    TraceOptions trace_;
    std::vector<DeviceView> views_;
    int out_error_ = 0;  // why the output could not be written; 0 while it can
    Tally tally_;
    bool has_tally_ = false;
};

// The output `mode` asks for, writing to `out` and `err`.
std::unique_ptr<Reporter> make_reporter(OutputMode mode, std::FILE* out, std::FILE* err, TraceOptions trace,
                                        const std::vector<std::string>& ports, std::function<double()> clock);

}  // namespace tovan::cli
