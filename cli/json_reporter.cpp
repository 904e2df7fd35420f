/*
 * Tells a run's events as JSON lines. show sorts station events by type: download events go on to
 * progress, a device's end to finished and the run's end to ended, while the others it handles are
 * written on the spot. Lines about one device start from event, which sets port and time, and
 * completed lines leave through emit. Device figures are read from the view and not kept here, so
 * a view has to be up to date before its event is shown.
 */
#include "cli/json_reporter.h"

#include "cli/report_text.h"
#include "station/port_wait.h"

namespace tovan::cli {

using namespace station;
namespace {

// The outcome word comes from outcome_name, so a port that failed shows as port-failed whatever
// the download outcome holds.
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
    // Adds to the outer line by reference and hands it back, so the calls chained after start go
    // into the same object.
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
    // Line feeds inside strings are escaped, so the one added here marks the end of the object.
    log(out(), line.text() + "\n");
}

void JsonReporter::show(const StationEvent& event)
{
    namespace on = station::event;
    // The parameter hides the method called event, hence this->event in the handlers. The generic
    // handler at the end takes the types not named above and writes nothing, so a new event type
    // stays silent until it gets a handler of its own.
    std::visit(OnEvent{
                   [this](const on::Progress& e) { progress(view(e.slot), e.event); },
                   [this](const on::Settling& e) {
                       const DeviceView& v = view(e.slot);
                       // Only the first report of a wait gives a line, not the countdown after it.
                       // settle_index counts from 0, so the first of 3 waits shows index 1 and
                       // count 3.
                       if (e.first)
                           emit(this->event("settle", v)
                                    .add("index", v.settle_index + 1)
                                    .add("count", v.settle_count)
                                    .add("ms", v.settle_left_ms));
                   },
                   [this](const on::SlotMessage& e) {
                       // Slot messages of another kind get no line.
                       if (e.about == on::SlotMessage::About::PortBusy)
                           emit(this->event("busy", view(e.slot))
                                    .add("seconds", static_cast<unsigned>(kBusyWaitSeconds))
                                    .add("message", e.text));
                   },
                   [this](const on::Finished& e) { finished(view(e.slot), e.result); },
                   [this](const on::Plugged& e) {
                       emit(this->event("appeared", view(e.slot))
                                .add("vid", e.identity.vendor_id)
                                .add("pid", e.identity.product_id)
                                .add("serial", e.identity.serial)
                                .add("product", e.identity.product));
                   },
                   [this](const on::Removed& e) { emit(this->event("removed", view(e.slot))); },
                   [this](const on::Notice& e) { emit(notice_json(e, now())); },
                   [this](const on::Stopping&) { emit(JsonLine().add("event", "stopping").add("time", now())); },
                   [this](const on::Ended& e) { ended(e); },
                   [](const auto&) {},
               },
               event);
}

void JsonReporter::progress(const DeviceView& v, const DownloadEvent& event)
{
    std::visit(OnEvent{
                   [&](const tovan::event::Started&) {
                       emit(this->event("start", v)
                                .add("length", v.layout.length)
                                .add("download_length", v.layout.download_length())
                                .add("blocks", v.layout.blocks)
                                .add("settling_waits", v.layout.settling_waits()));
                   },
                   [&](const tovan::event::UnitAccepted& e) {
                       // The rate is the average since v.since, not the speed of this block: 8,192
                       // bytes after 2 s give 4096. With no time passed it is 0, which avoids a
                       // division by zero.
                       const double elapsed = now() - v.since;
                       emit(this->event("block", v)
                                .add("unit", e.unit.index)
                                .add("kind", unit_kind_name(e.unit.kind))
                                .add("bytes", v.bytes)
                                .add("total", static_cast<std::uint64_t>(v.layout.download_length()))
                                .add("rate", elapsed > 0 ? static_cast<double>(v.bytes) / elapsed : 0.0));
                   },
                   [&](const tovan::event::UnitWritten& e) {
                       const Unit& unit = e.unit;
                       JsonLine line = this->event("write", v);
                       line.add("kind", unit_kind_name(unit.kind))
                           .add("unit", unit.index)
                           .add("length", static_cast<std::uint64_t>(unit.size))
                           .add("first", first_bytes(unit, ""))
                           .add("last", last_bytes(unit, ""));
                       // The key is there only when the trace asks for it. The checksums form an
                       // array, so they go in as ready JSON; add would quote the whole array as
                       // one string.
                       if (trace().sector_crcs)
                           line.add_json("crc", json_array(sector_crcs(unit),
                                                           [](unsigned crc) { return json_string(crc_hex(crc)); }));
                       emit(line);
                   },
                   [&](const tovan::event::ReplyRead& e) {
                       // Only the delivered bytes are written out, so a short read shows just what
                       // arrived.
                       emit(this->event("read", v)
                                .add("failed", e.failed)
                                .add("delivered", static_cast<std::uint64_t>(e.delivered))
                                .add("bytes", hex_bytes(e.frame, e.delivered, "")));
                   },
                   [](const auto&) {},
               },
               event);
}

void JsonReporter::finished(const DeviceView& v, const DeviceResult& result)
{
    // A refusal gives two lines, this one with the code and then done, so done is the last line in
    // either case.
    if (result.outcome.result == DownloadResult::Refused && result.downloaded())
        emit(event("refusal", v)
                 .add("unit", result.unit)
                 .add("code", static_cast<unsigned>(result.outcome.refusal_code))
                 .add("message", result.message));
    JsonLine done = event("done", v);
    // The outcome word is the view's, so it has to be set before this runs. error_code follows the
    // stage that failed: the port's code when the port failed, otherwise the download's.
    done.add("outcome", v.outcome)
        .add("exit", static_cast<int>(result.exit_code()))
        .add("bytes_sent", result.outcome.bytes_sent)
        .add("bytes_accepted", result.outcome.bytes_accepted)
        .add("seconds", result.seconds)
        .add("error_code", result.port_failed ? result.port_failure.code : result.outcome.error_code)
        .add("message", result.message);
    // Other done lines lack both keys, so a reader must treat them as optional.
    if (result.interrupted()) {
        // The last unit answered, and whether the device has them all.
        done.add("unit", result.unit).add("settling", result.interrupted_settling());
    }
    emit(done);
}

// A send's summary lists its devices (none, with why, when it did not
// start); a station's gives its tally.
void JsonReporter::ended(const station::event::Ended& e)
{
    JsonLine line;
    line.add("event", "summary").add("exit", e.exit_status);
    // results decides the form: when set, devices is written even for an empty list; when null,
    // the tally takes its place.
    if (e.results) {
        if (!e.refusal.empty())
            line.add("message", e.refusal);
        line.add_json("devices", devices_json(*e.results));
    } else {
        line.add("completed", e.tally.completed).add("failed", e.tally.failed).add("devices_per_hour", e.tally.per_hour);
    }
    // Without a hash both keys are left out, never one alone.
    if (!e.log_head.sha256.empty())
        line.add("log_head", e.log_head.sha256).add("log_seq", e.log_head.seq);
    emit(line);
}

}  // namespace tovan::cli
