#include "cli/json_reporter.h"

#include "cli/report_text.h"
#include "station/port_wait.h"

namespace tovan::cli {

using namespace station;
namespace {

std::string devices_json(const std::vector<DeviceResult>& results)
{
    return json_array(results, [](const DeviceResult& r) {
        return JsonLine()
            .add("port", r.port)
            .add("outcome", outcome_name(r))
            .add("exit", static_cast<int>(r.exit_code()))
            .add("bytes_sent", r.outcome.bytes_sent)
            .add("bytes_accepted", r.outcome.bytes_accepted)
            .add("seconds", r.seconds)
            .add("message", r.message)
            .text();
    });
}

// The event a notice is told as, with what its kind names besides its text.
JsonLine notice_json(const station::event::Notice& n, double time)
{
    using About = station::event::Notice::About;
    JsonLine line;
    const auto start = [&line, time](const char* name) -> JsonLine& {
        return line.add("event", name).add("time", time);
    };
    switch (n.about) {
    case About::LogReopened: start("log-reopened").add("log", n.log); break;
    case About::LogFailed: start("log-failed").add("log", n.log).add("error", n.error); break;
    case About::ImageChanged: start("image-changed").add("image", n.image).add("error", n.error); break;
    case About::MatchNotUsb: start("match-not-usb").add("port", n.port).add("pattern", n.pattern); break;
    case About::MatchesNothing: start("matches-nothing").add("pattern", n.pattern); break;
    case About::PortHeld:
        start("port-held")
            .add("port", n.port)
            .add("holder_pid", n.holder.pid)
            .add("holder_command", n.holder.command);
        break;
    case About::BeyondLimit:
        start("beyond-limit").add("port", n.port).add("limit", static_cast<std::uint64_t>(n.limit));
        break;
    }
    return line.add("message", n.text);
}

}  // namespace

JsonLine JsonReporter::event(const char* name, const DeviceView& view) const
{
    JsonLine line;
    line.add("event", name).add("port", view.port).add("time", now());
    return line;
}

void JsonReporter::emit(const JsonLine& line)
{
    log(out(), line.text() + "\n");
}

void JsonReporter::on_refused(int exit_status, const std::string& message)
{
    // No device was tried.
    emit(JsonLine()
             .add("event", "summary")
             .add("exit", exit_status)
             .add("message", message)
             .add_json("devices", devices_json({})));
}

void JsonReporter::on_notice(const station::event::Notice& notice)
{
    emit(notice_json(notice, now()));
}

void JsonReporter::on_stopping()
{
    emit(JsonLine().add("event", "stopping").add("time", now()));
}

void JsonReporter::on_port_busy(const DeviceView& v, const std::string& text)
{
    emit(event("busy", v).add("seconds", static_cast<unsigned>(kBusyWaitSeconds)).add("message", text));
}

void JsonReporter::on_started(const DeviceView& v)
{
    emit(event("start", v)
             .add("length", v.layout.length)
             .add("download_length", v.layout.download_length())
             .add("blocks", v.layout.blocks)
             .add("settling_waits", v.layout.settling_waits()));
}

void JsonReporter::on_accepted(const DeviceView& v, const Unit& unit)
{
    const double elapsed = now() - v.since;
    emit(event("block", v)
             .add("unit", unit.index)
             .add("kind", unit_kind_name(unit.kind))
             .add("bytes", v.bytes)
             .add("total", static_cast<std::uint64_t>(v.layout.download_length()))
             .add("rate", elapsed > 0 ? static_cast<double>(v.bytes) / elapsed : 0.0));
}

void JsonReporter::on_settling(const DeviceView& v, bool first)
{
    if (first)
        emit(event("settle", v)
                 .add("index", v.settle_index + 1)
                 .add("count", v.settle_count)
                 .add("ms", v.settle_left_ms));
}

void JsonReporter::on_written(const DeviceView& v, const Unit& unit)
{
    JsonLine line = event("write", v);
    line.add("kind", unit_kind_name(unit.kind))
        .add("unit", unit.index)
        .add("length", static_cast<std::uint64_t>(unit.size))
        .add("first", first_bytes(unit, ""))
        .add("last", last_bytes(unit, ""));
    if (trace().sector_crcs)
        line.add_json("crc", json_array(sector_crcs(unit), [](unsigned crc) { return json_string(crc_hex(crc)); }));
    emit(line);
}

void JsonReporter::on_read(const DeviceView& v, const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    emit(event("read", v)
             .add("failed", failed)
             .add("delivered", static_cast<std::uint64_t>(delivered))
             .add("bytes", hex_bytes(frame, delivered, "")));
}

void JsonReporter::on_finished(const DeviceView& v, const DeviceResult& result)
{
    if (result.outcome.result == DownloadResult::Refused && !result.port_failed)
        emit(event("refusal", v)
                 .add("unit", result.unit)
                 .add("code", static_cast<unsigned>(result.outcome.refusal_code))
                 .add("message", result.message));
    JsonLine done = event("done", v);
    done.add("outcome", v.outcome)
        .add("exit", static_cast<int>(result.exit_code()))
        .add("bytes_sent", result.outcome.bytes_sent)
        .add("bytes_accepted", result.outcome.bytes_accepted)
        .add("seconds", result.seconds)
        .add("error_code", result.port_failed ? result.port_failure.code : result.outcome.error_code)
        .add("message", result.message);
    if (result.interrupted()) {
        // The last unit answered, and whether the device has them all.
        done.add("unit", result.unit).add("settling", result.interrupted_settling());
    }
    emit(done);
}

void JsonReporter::on_summary(const std::vector<DeviceResult>& results, int exit_status)
{
    emit(JsonLine().add("event", "summary").add("exit", exit_status).add_json("devices", devices_json(results)));
}

void JsonReporter::on_plugged(const DeviceView& v, const PortInfo& identity)
{
    emit(event("appeared", v)
             .add("vid", identity.vendor_id)
             .add("pid", identity.product_id)
             .add("serial", identity.serial)
             .add("product", identity.product));
}

void JsonReporter::on_removed(const DeviceView& v)
{
    emit(event("removed", v));
}

void JsonReporter::on_station_end(int exit_status)
{
    const Tally& tally = *current_tally();
    emit(JsonLine()
             .add("event", "summary")
             .add("exit", exit_status)
             .add("completed", tally.completed)
             .add("failed", tally.failed)
             .add("devices_per_hour", tally.per_hour));
}

}  // namespace tovan::cli
