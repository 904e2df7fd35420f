#include "cli/reporter.h"

#include <algorithm>
#include <cerrno>

#include "cli/console.h"
#include "cli/json_line.h"
#include "cli/system_error.h"
#include "cli/text_fill.h"
#include "res/texts.h"

namespace tovan::cli {
namespace {

constexpr int kBarWidth = 20;

std::string hex_bytes(const std::uint8_t* data, std::size_t size, const char* gap)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i && *gap)
            out += gap;
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

const char* unit_kind_name(UnitKind kind)
{
    switch (kind) {
    case UnitKind::StartFrame: return "start";
    case UnitKind::DataBlock: return "data";
    case UnitKind::TailBlock: return "tail";
    }
    return "";
}

// The CRC that ends every sector of a block on the wire, as written (low byte
// first on the wire, shown as a 16-bit number).
std::vector<unsigned> sector_crcs(const Unit& unit)
{
    std::vector<unsigned> crcs;
    for (std::size_t at = 0; at < unit.size; at += kSectorWire) {
        const std::size_t end = std::min(unit.size, at + kSectorWire);
        if (end - at >= 2)
            crcs.push_back(unit.data[end - 2] | (unit.data[end - 1] << 8U));
    }
    return crcs;
}

std::string crc_hex(unsigned crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", crc);
    return text;
}

std::string seconds_text(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string rate_text(double bytes_per_second)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kB/s", bytes_per_second / 1000.0);
    return text;
}

// Each line of `text` with `prefix` before it.
std::string prefixed(const std::string& prefix, const std::string& text)
{
    std::string out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t nl = text.find('\n', from);
        out += prefix + text.substr(from, nl - from) + "\n";
        if (nl == std::string::npos)
            break;
        from = nl + 1;
    }
    return out;
}

std::string one_line(const std::string& text)
{
    std::string out = text;
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// Cuts `line` to `columns` display columns, counting a UTF-8 character as one.
std::string fit(const std::string& line, unsigned columns)
{
    unsigned used = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++used > columns)
            return line.substr(0, i);
    }
    return line;
}

std::string summary_json(const std::vector<DeviceResult>& results, int exit_status)
{
    std::string devices = "[";
    for (const DeviceResult& r : results) {
        if (devices.size() > 1)
            devices += ',';
        devices += JsonLine()
                       .add("port", r.port)
                       .add("outcome", outcome_name(r))
                       .add("exit", static_cast<int>(r.exit_code()))
                       .add("bytes", r.outcome.bytes_sent)
                       .add("seconds", r.seconds)
                       .add("message", r.message)
                       .text();
    }
    return JsonLine().add("event", "summary").add("exit", exit_status).add_json("devices", devices + "]").text();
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

double monotonic_seconds()
{
    // The steady clock is the system's monotonic clock (CLOCK_MONOTONIC on Linux).
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Reporter::Reporter(std::FILE* out, std::FILE* err, OutputMode mode, TraceOptions trace,
                   const std::vector<std::string>& ports, std::function<double()> clock)
    : clock_(std::move(clock)), out_(out), err_(err), mode_(mode), trace_(trace)
{
    for (const std::string& port : ports) {
        View view;
        view.port = port;
        views_.push_back(view);
    }
}

std::string Reporter::label(std::size_t device) const
{
    return views_[device].port + ": ";
}

std::string Reporter::progress_text(const View& v) const
{
    const std::uint64_t total = v.layout.download_length();
    const unsigned percent = total ? static_cast<unsigned>(v.bytes * 100 / total) : 100;
    const double elapsed = clock_() - v.since;
    const double rate = elapsed > 0 ? static_cast<double>(v.bytes) / elapsed : 0;
    std::string text = std::to_string(percent) + "% " + std::to_string(v.bytes) + "/" +
                       std::to_string(total) + " bytes";
    if (v.bytes > 0 && rate > 0) {
        const double eta = static_cast<double>(total - v.bytes) / rate +
                           v.layout.settling_waits() * (kSettleMs / 1000.0);
        text += ", " + rate_text(rate) + ", ETA " + seconds_text(eta);
    }
    return text;
}

std::string Reporter::live_line(const View& v) const
{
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
        line += progress_text(v);
    }
    return line;
}

void Reporter::erase_live()
{
    if (!live_drawn_)
        return;
    // Back to the first live line, then clear to the end of the screen.
    std::fprintf(out_, "\x1b[%zuF\x1b[J", views_.size());
    live_drawn_ = false;
}

void Reporter::draw_live()
{
    const unsigned columns = terminal_columns(out_);
    for (const View& v : views_)
        std::fprintf(out_, "%s\n", fit(live_line(v), columns > 1 ? columns - 1 : columns).c_str());
    flush(out_);
    live_drawn_ = true;
}

void Reporter::redraw()
{
    if (mode_ != OutputMode::Terminal)
        return;
    erase_live();
    draw_live();
}

void Reporter::log(std::FILE* stream, const std::string& text)
{
    if (mode_ == OutputMode::Terminal) {
        erase_live();
        flush(out_);
    }
    std::fputs(text.c_str(), stream);
    flush(stream);
    if (mode_ == OutputMode::Terminal)
        draw_live();
}

void Reporter::flush(std::FILE* stream)
{
    // A failed write leaves the stream's error mark and errno behind; the first
    // is kept, and the downloads go on whatever became of their output.
    if ((std::fflush(stream) != 0 || std::ferror(stream)) && stream == out_ && out_error_ == 0)
        out_error_ = errno != 0 ? errno : EIO;
}

void Reporter::emit_json(const std::string& line)
{
    std::fprintf(out_, "%s\n", line.c_str());
    flush(out_);
}

void Reporter::started(std::size_t device, const ImageLayout& layout)
{
    std::lock_guard lock(mutex_);
    View& v = views_[device];
    v.layout = layout;
    v.started = true;
    v.since = clock_();
    if (mode_ == OutputMode::Json) {
        emit_json(JsonLine()
                      .add("event", "start")
                      .add("port", v.port)
                      .add("time", clock_())
                      .add("length", layout.length)
                      .add("download_length", layout.download_length())
                      .add("blocks", layout.blocks)
                      .add("settling_waits", layout.settling_waits())
                      .text());
    } else if (mode_ != OutputMode::Quiet) {
        log(out_, fill_text(text::kCliSending, {v.port, std::to_string(layout.length),
                                                std::to_string(layout.blocks),
                                                std::to_string(layout.tail_wire_size())}) + "\n");
    }
}

void Reporter::accepted(std::size_t device, const Unit& unit)
{
    std::lock_guard lock(mutex_);
    View& v = views_[device];
    ++v.units;
    if (unit.kind == UnitKind::StartFrame)
        return;
    v.bytes += unit.size;
    if (mode_ == OutputMode::Json) {
        const double elapsed = clock_() - v.since;
        emit_json(JsonLine()
                      .add("event", "block")
                      .add("port", v.port)
                      .add("time", clock_())
                      .add("unit", unit.index)
                      .add("kind", unit_kind_name(unit.kind))
                      .add("bytes", v.bytes)
                      .add("total", static_cast<std::uint64_t>(v.layout.download_length()))
                      .add("rate", elapsed > 0 ? static_cast<double>(v.bytes) / elapsed : 0.0)
                      .text());
    } else if (mode_ == OutputMode::Plain) {
        log(out_, label(device) + "block " + std::to_string(unit.index) + "/" +
                      std::to_string(v.layout.blocks + 1) + " accepted, " + progress_text(v) + "\n");
    } else {
        redraw();
    }
}

void Reporter::settling(std::size_t device, unsigned index, unsigned count, unsigned left_ms, bool first)
{
    std::lock_guard lock(mutex_);
    View& v = views_[device];
    v.settling = true;
    v.settle_index = index;
    v.settle_count = count;
    v.settle_left_ms = left_ms;
    if (mode_ == OutputMode::Json && first) {
        emit_json(JsonLine()
                      .add("event", "settle")
                      .add("port", v.port)
                      .add("time", clock_())
                      .add("index", index + 1)
                      .add("count", count)
                      .add("ms", left_ms)
                      .text());
    } else if (mode_ == OutputMode::Plain && first) {
        log(out_, label(device) + "settling " + std::to_string(index + 1) + "/" + std::to_string(count) +
                      ": " + std::to_string((left_ms + 999) / 1000) + " s\n");
    } else {
        redraw();
    }
}

void Reporter::message(std::size_t device, const std::string& text)
{
    std::lock_guard lock(mutex_);
    log(err_, prefixed(label(device), text));
}

void Reporter::completed(std::size_t device)
{
    std::lock_guard lock(mutex_);
    if (mode_ == OutputMode::Plain || mode_ == OutputMode::Terminal)
        log(out_, prefixed(label(device), std::string(text::kCompletionCaption) + "\n" + text::kCompletionText));
}

void Reporter::written(std::size_t device, const Unit& unit)
{
    std::lock_guard lock(mutex_);
    const std::size_t edge = std::min<std::size_t>(4, unit.size);
    const std::string first = hex_bytes(unit.data, edge, mode_ == OutputMode::Json ? "" : " ");
    const std::string last = hex_bytes(unit.data + unit.size - edge, edge, mode_ == OutputMode::Json ? "" : " ");
    std::vector<unsigned> crcs;
    if (trace_.sector_crcs && unit.kind != UnitKind::StartFrame)
        crcs = sector_crcs(unit);
    if (mode_ == OutputMode::Json) {
        std::string list = "[";
        for (unsigned crc : crcs) {
            if (list.size() > 1)
                list += ',';
            list += json_string(crc_hex(crc));
        }
        JsonLine line;
        line.add("event", "write")
            .add("port", views_[device].port)
            .add("time", clock_())
            .add("kind", unit_kind_name(unit.kind))
            .add("unit", unit.index)
            .add("length", static_cast<std::uint64_t>(unit.size))
            .add("first", first)
            .add("last", last);
        if (trace_.sector_crcs)
            line.add_json("crc", list + "]");
        emit_json(line.text());
        return;
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f", clock_());
    std::string text = label(device);
    text += stamp;
    text += std::string(" write ") + unit_kind_name(unit.kind) + " unit " +
                       std::to_string(unit.index) + ", " + std::to_string(unit.size) + " bytes, first " +
                       first + ", last " + last;
    if (!crcs.empty()) {
        text += ", crc";
        for (unsigned crc : crcs) {
            text += ' ';
            text += crc_hex(crc);
        }
    }
    log(out_, text + "\n");
}

void Reporter::reply_read(std::size_t device, const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    std::lock_guard lock(mutex_);
    if (mode_ == OutputMode::Json) {
        emit_json(JsonLine()
                      .add("event", "read")
                      .add("port", views_[device].port)
                      .add("time", clock_())
                      .add("failed", failed)
                      .add("delivered", static_cast<std::uint64_t>(delivered))
                      .add("bytes", hex_bytes(frame, delivered, ""))
                      .text());
        return;
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f", clock_());
    std::string text = label(device);
    text += stamp;
    if (failed)
        text += " read failed\n";
    else
        text += " read " + std::to_string(delivered) + " bytes " + hex_bytes(frame, delivered, " ") + "\n";
    log(out_, text);
}

void Reporter::finished(std::size_t device, const DeviceResult& result, const std::string& hint)
{
    std::lock_guard lock(mutex_);
    View& v = views_[device];
    v.done = true;
    v.settling = false;
    v.outcome = outcome_name(result);
    if (!hint.empty())
        log(err_, label(device) + hint + "\n");
    if (mode_ == OutputMode::Json) {
        if (result.outcome.result == DownloadResult::Refused && !result.port_failed)
            emit_json(JsonLine()
                          .add("event", "refusal")
                          .add("port", v.port)
                          .add("time", clock_())
                          .add("unit", result.unit)
                          .add("code", static_cast<unsigned>(result.outcome.refusal_code))
                          .add("message", result.message)
                          .text());
        JsonLine done;
        done.add("event", "done")
            .add("port", v.port)
            .add("time", clock_())
            .add("outcome", outcome_name(result))
            .add("exit", static_cast<int>(result.exit_code()))
            .add("bytes", result.outcome.bytes_sent)
            .add("seconds", result.seconds)
            .add("error_code", result.port_failed ? result.port_failure.code : result.outcome.error_code)
            .add("message", result.message);
        if (result.interrupted()) {
            // The last unit answered, and whether the device has them all.
            done.add("unit", result.unit).add("settling", result.interrupted_settling());
        }
        emit_json(done.text());
    } else if (mode_ == OutputMode::Plain) {
        log(out_, label(device) + "done: " + v.outcome + "\n");
    } else {
        redraw();
    }
}

void Reporter::summary(const std::vector<DeviceResult>& results, int exit_status)
{
    std::lock_guard lock(mutex_);
    if (mode_ == OutputMode::Json)
        emit_json(summary_json(results, exit_status));
    else if (mode_ != OutputMode::Quiet)
        log(out_, summary_table(results));
    if (out_error_ != 0)
        std::fprintf(err_, "%s\n",
                     fill_text(text::kCliOutputFailed, {error_description(out_error_), std::to_string(out_error_)})
                         .c_str());
}

void Reporter::stopping()
{
    std::lock_guard lock(mutex_);
    log(err_, std::string(text::kCliStopping) + "\n");
}

}  // namespace tovan::cli
