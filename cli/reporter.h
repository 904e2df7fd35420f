// The one writer of a send's output. Every device thread reports here; a
// mutex keeps each line whole. Modes: live progress lines redrawn in place
// on a terminal, plain lines otherwise, JSON objects one a line, or quiet.
// Failure messages go to stderr in every mode.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/device_result.h"
#include "transfer/download.h"

namespace tovan::cli {

enum class OutputMode { Terminal, Plain, Json, Quiet };

struct TraceOptions {
    bool on = false;
    bool sector_crcs = false;
};

class Reporter {
public:
    // `clock` gives the time in seconds on the monotonic clock.
    Reporter(std::FILE* out, std::FILE* err, OutputMode mode, TraceOptions trace,
             const std::vector<std::string>& ports, std::function<double()> clock);

    void started(std::size_t device, const ImageLayout& layout);
    void accepted(std::size_t device, const Unit& unit);
    // A settling wait, `left_ms` still to go; `first` on its first report.
    void settling(std::size_t device, unsigned index, unsigned count, unsigned left_ms, bool first);
    void message(std::size_t device, const std::string& text);
    void completed(std::size_t device);
    void written(std::size_t device, const Unit& unit);
    void reply_read(std::size_t device, const std::uint8_t* frame, std::size_t delivered, bool failed);
    // The device's end, with the hint for a failure.
    void finished(std::size_t device, const DeviceResult& result, const std::string& hint);
    // The summary, then (once) whether the output could not be written.
    void summary(const std::vector<DeviceResult>& results, int exit_status);
    // A stop was requested: the downloads end once their units are answered.
    void stopping();

    const TraceOptions& trace() const { return trace_; }

private:
    struct View {
        std::string port;
        ImageLayout layout;
        bool started = false;
        bool done = false;
        std::uint64_t bytes = 0;          // accepted after the start frame
        unsigned units = 0;               // accepted units, start frame included
        double since = 0;                 // started()
        unsigned settle_index = 0, settle_count = 0, settle_left_ms = 0;
        bool settling = false;
        std::string outcome;
    };

    std::string label(std::size_t device) const;
    std::string progress_text(const View& view) const;
    std::string live_line(const View& view) const;
    // Writes `text` (one or more whole lines) above the live lines.
    void log(std::FILE* stream, const std::string& text);
    // Flushes `stream`, keeping the first failure to write the output.
    void flush(std::FILE* stream);
    void redraw();
    void erase_live();
    void draw_live();
    void emit_json(const std::string& line);

    std::function<double()> clock_;
    std::mutex mutex_;
    std::FILE* out_;
    std::FILE* err_;
    OutputMode mode_;
    TraceOptions trace_;
    std::vector<View> views_;
    bool live_drawn_ = false;
    int out_error_ = 0;  // why the output could not be written; 0 while it can
};

// The monotonic clock in seconds, as trace and JSON lines carry it.
double monotonic_seconds();

}  // namespace tovan::cli
