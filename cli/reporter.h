// The one writer of a send's or a station's output, whatever the output is:
// the engine's observer. Every device thread reports here; a mutex keeps
// each line whole and each device's view of its download current. What the
// events look like is up to the output: one implementation each for a live
// terminal, plain lines, JSON lines and quiet. Failure messages go to stderr
// in every output.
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

class Reporter : public station::StationObserver {
public:
    // `clock` gives the time in seconds on the monotonic clock.
    Reporter(std::FILE* out, std::FILE* err, TraceOptions trace, std::function<double()> clock);

    // Takes the event into its slot's view, writes what stderr shows of it
    // (a device's messages and hint, the notices, a stop), then what the
    // output shows; at the end, also (once) whether the output could not be
    // written. From every device's thread and the stop's at once: each call
    // takes the reporter's mutex and writes under it, so an output that
    // blocks (a full pipe) holds up every device at its next event.
    void notify(const station::StationEvent& event) final;
    // The terminal's size changed: from the resize watch's thread.
    void resized();

protected:
    // What the output shows of an event, with the mutex held, after the
    // slot's view took it in. A start frame's acceptance is left out, and
    // the wire trace's events come only when the trace is on.
    virtual void show(const station::StationEvent& event) = 0;
    virtual void on_resized() {}

    // Writes `text` (one or more whole lines) to `stream`.
    virtual void log(std::FILE* stream, const std::string& text);
    // Flushes `stream`, keeping the first failure to write the output;
    // `written` false: the write before it failed.
    void flush(std::FILE* stream, bool written = true);

    std::FILE* out() const { return out_; }
    const TraceOptions& trace() const { return trace_; }
    const DeviceView& view(std::size_t slot) const { return views_[slot]; }
    const std::vector<DeviceView>& views() const { return views_; }
    double now() const { return clock_(); }
    // The station's tally; null for a send.
    const Tally* current_tally() const { return has_tally_ ? &tally_ : nullptr; }

private:
    // Takes the event in, as notify() says: false when the output does not show it.
    bool take_in(const station::StationEvent& event);
    bool take_in(DeviceView& view, const DownloadEvent& event);
    void report_output_error();

    std::function<double()> clock_;
    std::mutex mutex_;
    std::FILE* out_;
    std::FILE* err_;
    TraceOptions trace_;
    std::vector<DeviceView> views_;  // one a slot, in the order added
    int out_error_ = 0;  // why the output could not be written; 0 while it can
    Tally tally_;
    bool has_tally_ = false;
};

// The output `mode` asks for, writing to `out` and `err`.
std::unique_ptr<Reporter> make_reporter(OutputMode mode, std::FILE* out, std::FILE* err, TraceOptions trace,
                                        std::function<double()> clock);

}  // namespace tovan::cli
