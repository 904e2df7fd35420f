#include "sim/device_sim.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "platform/resolved_port.h"
#include "sim/device_line.h"
#include "sim/fault_table.h"
#include "sim/line_pacing.h"
#include "sim/pty_device_line.h"
#include "sim/recorder.h"
#include "sim/stop_sleep.h"
#include "sim/tty_device_line.h"
#include "sim/unit_receiver.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan::sim {
namespace {

// How the device answered one unit.
enum class Answer { Accepted, Failed, Stopped, Closed };

// How one download (or the wait for one) ended.
enum class End { Completed, Failed, Stopped, Idle, Closed };

End end_of(Answer a)
{
    switch (a) {
    case Answer::Stopped: return End::Stopped;
    case Answer::Closed: return End::Closed;
    default: return End::Failed;
    }
}

End end_of(Step s)
{
    return s == Step::Stopped ? End::Stopped : End::Closed;
}

// True when receiving a unit ended the download instead of giving a verdict.
bool cut_off(Step s)
{
    return s == Step::Stopped || s == Step::Closed || s == Step::Quiet;
}

// How long to wait for the host's next byte: serving one download with a
// host time-out, that time-out; else without limit (-1).
int host_wait_ms(const SimConfig& config)
{
    if (config.keep_serving || config.host_timeout_ms == 0)
        return -1;
    return static_cast<int>(std::min<unsigned>(config.host_timeout_ms, INT_MAX));
}

std::unique_ptr<DeviceLine> make_line(const SimConfig& config)
{
    if (!config.port_path.empty())
        return std::make_unique<TtyDeviceLine>(resolve_port(config.port_path).path);
    return std::make_unique<PtyDeviceLine>(config.link_path);
}

}  // namespace

struct DeviceSim::State {
    explicit State(SimConfig c)
        : config(std::move(c)),
          line(make_line(config)),
          pacing(config.baud),
          receiver(*line, pacing, stop, config.idle_ms, host_wait_ms(config)),
          faults(config.faults),
          recorder(config.save_path, config.keep_image)
    {
    }

    const SimConfig config;
    StopSource stop;
    std::unique_ptr<DeviceLine> line;
    LinePacing pacing;
    UnitReceiver receiver;
    FaultTable faults;
    Recorder recorder;
    bool narrate = false;

    [[gnu::format(printf, 2, 3)]] void note(const char* format, ...) const
    {
        if (!narrate)
            return;
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }

    // Narrates what ended the host's side of a unit.
    void note_cut_off(Step s) const
    {
        if (s == Step::Closed)
            note("the host closed the line");
        else if (s == Step::Quiet)
            note("nothing from the host for %u ms", config.host_timeout_ms);
    }

    // Writes `n` reply bytes, taking their line time first when paced.
    Step send(const std::uint8_t* data, std::size_t n)
    {
        if (pacing.paced() && !sleep_until(pacing.sent(n, now_ns()), stop))
            return Step::Stopped;
        return line->write(data, n, stop);
    }

    // Writes `n` bytes and an accept frame after them in one write, so that
    // the host finds them all together.
    Step send_then_accept(const std::uint8_t* data, std::size_t n)
    {
        std::vector<std::uint8_t> bytes(data, data + n);
        bytes.resize(n + kFrameSize);
        make_reply(bytes.data() + n, kStatusAccepted, 0);
        return send(bytes.data(), bytes.size());
    }

    // Writes `first`, pauses `pause_ms`, then writes `then`.
    Step send_with_pause(const std::uint8_t* first, std::size_t n_first, unsigned pause_ms,
                         const std::uint8_t* then, std::size_t n_then)
    {
        Step s = send(first, n_first);
        if (s == Step::Done && !sleep_until(now_ns() + pause_ms * kNanosPerMs, stop))
            s = Step::Stopped;
        if (s == Step::Done)
            s = send(then, n_then);
        return s;
    }

    static Answer sent(Step s, Answer on_done)
    {
        if (s == Step::Stopped)
            return Answer::Stopped;
        if (s == Step::Closed)
            return Answer::Closed;
        return on_done;
    }

    // Answers one received unit. `code` is the refusal the unit earned (0 if
    // none); `commit` runs only when the unit is about to be accepted and may
    // still refuse it. A unit that ends the download concludes it before its
    // reply goes out, so whoever sees the reply also sees the outcome.
    Answer respond(unsigned unit_no, std::size_t size, std::uint16_t code, bool last,
                   const std::function<std::uint16_t()>& commit)
    {
        std::optional<Fault> fault = faults.take(unit_no, code);
        if (!fault || delivers_accept(fault->kind)) {
            if (code == 0)
                code = commit();
            if (code != 0)
                fault.reset();
        }
        std::uint8_t frame[kFrameSize];
        if (fault) {
            switch (fault->kind) {
            case Fault::Kind::Refuse:
                line->drain();
                recorder.current().refusal_code = fault->refusal_code;
                note("unit %u: %zu bytes, refused with code %u (injected)", unit_no, size,
                     fault->refusal_code);
                conclude(false);
                make_reply(frame, kStatusRefused, fault->refusal_code);
                return sent(send(frame, sizeof frame), Answer::Failed);
            case Fault::Kind::Silent:
                line->drain();
                note("unit %u: %zu bytes, no reply (injected)", unit_no, size);
                conclude(false);
                return Answer::Failed;
            case Fault::Kind::Garbage: {
                line->drain();
                note("unit %u: %zu bytes, garbage reply (injected)", unit_no, size);
                conclude(false);
                const std::uint8_t garbage[kFrameSize] = {0xA5, kStatusAccepted, 0x5A, 0xFF,
                                                          0x00, 0x13, 0x37, 0x00};
                return sent(send(garbage, sizeof garbage), Answer::Failed);
            }
            case Fault::Kind::Split: {
                note("unit %u: %zu bytes, accepted in two pieces (injected)", unit_no, size);
                if (last)
                    conclude(true);
                make_reply(frame, kStatusAccepted, 0);
                const std::size_t at = std::min<std::size_t>(fault->split_at, kFrameSize);
                return sent(send_with_pause(frame, at, fault->split_pause_ms, frame + at, kFrameSize - at),
                            Answer::Accepted);
            }
            case Fault::Kind::Twice: {
                // A device that answers one unit twice puts its host a reply
                // behind: the accept after the pause answers no unit.
                note("unit %u: %zu bytes, accepted twice, %u ms apart (injected)", unit_no, size,
                     fault->second_accept_ms);
                if (last)
                    conclude(true);
                make_reply(frame, kStatusAccepted, 0);
                if (fault->second_accept_ms == 0)
                    return sent(send_then_accept(frame, sizeof frame), Answer::Accepted);
                return sent(send_with_pause(frame, sizeof frame, fault->second_accept_ms, frame, sizeof frame),
                            Answer::Accepted);
            }
            case Fault::Kind::Junk: {
                note("unit %u: %zu bytes, %u junk bytes before the accept (injected)", unit_no, size,
                     fault->junk_bytes);
                if (last)
                    conclude(true);
                const std::vector<std::uint8_t> junk(fault->junk_bytes, 0xA5);
                return sent(send_then_accept(junk.data(), junk.size()), Answer::Accepted);
            }
            case Fault::Kind::Stall: {
                // A device that hangs: it accepts the unit, then reads nothing
                // more, so the host's next write finds the line full.
                note("unit %u: %zu bytes, accepted, then no more reading (injected)", unit_no, size);
                conclude(false);
                make_reply(frame, kStatusAccepted, 0);
                const Step s = send(frame, sizeof frame);
                if (s != Step::Done)
                    return sent(s, Answer::Failed);
                constexpr Nanos kHour = Nanos{3600} * 1000 * kNanosPerMs;
                while (sleep_until(now_ns() + kHour, stop)) {
                }
                return Answer::Stopped;
            }
            case Fault::Kind::HangUp:
                note("unit %u: %zu bytes, hanging up (injected)", unit_no, size);
                conclude(false);
                // A device that resets drops the line a moment after the unit.
                if (fault->hang_up_pause_ms != 0 &&
                    !sleep_until(now_ns() + fault->hang_up_pause_ms * kNanosPerMs, stop))
                    return Answer::Stopped;
                line->hang_up();
                return Answer::Closed;
            }
        }
        if (code != 0) {
            line->drain();
            recorder.current().refusal_code = code;
            note("unit %u: %zu bytes, refused with code %u", unit_no, size, code);
            conclude(false);
            make_reply(frame, kStatusRefused, code);
            return sent(send(frame, sizeof frame), Answer::Failed);
        }
        note("unit %u: %zu bytes, accepted", unit_no, size);
        if (last)
            conclude(true);
        make_reply(frame, kStatusAccepted, 0);
        return sent(send(frame, sizeof frame), Answer::Accepted);
    }

    // Ends the download in progress, once: narrated, then recorded.
    void conclude(bool completed)
    {
        if (recorder.concluded())
            return;
        const DownloadRecord& record = recorder.current();
        if (completed) {
            note("download completed: %u image bytes",
                 layout_from_download_length(record.download_length)->length);
        } else {
            unsigned long long bytes = 0;
            for (const std::uint32_t size : record.unit_sizes)
                bytes += size;
            note("download failed: %zu unit(s) received, %llu bytes in all", record.unit_sizes.size(),
                 bytes);
        }
        recorder.conclude(completed);
    }

    End finish(End end)
    {
        conclude(end == End::Completed);
        return end;
    }

    // Serves one download from its start frame to its end.
    End serve_download()
    {
        std::uint32_t download_length = 0;
        std::optional<ImageLayout> layout;
        ReceivedUnit unit = receiver.receive_start(download_length, layout);
        note_cut_off(unit.step);
        if (unit.size == 0)
            return unit.step == Step::Stopped ? End::Idle : End::Closed;
        // The host has the line open once its first byte is in. Serving one
        // download, our own slave descriptor goes then, so that the host
        // closing the line reads as a hang-up here.
        if (!config.keep_serving)
            line->release_hold();
        recorder.begin();
        DownloadRecord& record = recorder.current();
        record.download_length = download_length;
        record.unit_sizes.push_back(static_cast<std::uint32_t>(unit.size));
        if (cut_off(unit.step))
            return finish(end_of(unit.step));

        // The device prepares its storage before accepting; failing that is
        // an erase failure.
        Answer a = respond(0, unit.size, unit.refusal, false, [this] { return recorder.prepare(); });
        if (a != Answer::Accepted)
            return finish(end_of(a));

        const std::uint32_t last = layout->blocks + 1;
        for (std::uint32_t k = 1; k <= last; ++k) {
            const BlockShape shape = block_shape(*layout, k == last);
            unit = receiver.receive_block(shape);
            note_cut_off(unit.step);
            if (unit.size > 0)
                record.unit_sizes.push_back(static_cast<std::uint32_t>(unit.size));
            if (cut_off(unit.step))
                return finish(end_of(unit.step));
            const auto commit = [&]() -> std::uint16_t {
                const std::uint16_t c = recorder.store(receiver.data(), shape.whole, shape.partial);
                return c != 0 || !shape.tail ? c : recorder.publish();
            };
            a = respond(k, unit.size, unit.refusal, shape.tail, commit);
            if (a != Answer::Accepted)
                return finish(end_of(a));
        }
        return finish(End::Completed);
    }
};

DeviceSim::DeviceSim(SimConfig config) : state_(std::make_unique<State>(std::move(config))) {}

DeviceSim::~DeviceSim() = default;

int DeviceSim::open()
{
    State& s = *state_;
    if (s.line->is_open()) {
        errno = EBUSY;
        return -1;
    }
    return s.stop.open() != 0 || s.line->open() != 0 ? -1 : 0;
}

const std::string& DeviceSim::slave_path() const
{
    return state_->line->path();
}

int DeviceSim::run()
{
    State& s = *state_;
    if (!s.line->is_open()) {
        errno = EBADF;
        return 1;
    }
    int status = 1;
    for (;;) {
        switch (s.serve_download()) {
        case End::Completed: status = 0; break;
        case End::Failed: status = 1; break;
        case End::Idle: return status;
        case End::Stopped:
        case End::Closed: return 1;
        }
        if (!s.config.keep_serving)
            return status;
    }
}

void DeviceSim::stop()
{
    state_->stop.request(kStopTerminated);
}

std::vector<DownloadRecord> DeviceSim::records() const
{
    return state_->recorder.records();
}

std::vector<std::uint8_t> DeviceSim::last_image() const
{
    return state_->recorder.last_image();
}

std::uint64_t DeviceSim::bytes_received() const
{
    return state_->line->bytes_taken();
}

void DeviceSim::narrate_units(bool on)
{
    state_->narrate = on;
}

int DeviceSim::wait_for_host_release()
{
    State& s = *state_;
    const Step step = s.line->wait_for_release(host_wait_ms(s.config), s.stop);
    if (step == Step::Quiet)
        s.note("the host kept the line %u ms without closing it", s.config.host_timeout_ms);
    return step == Step::Done ? 0 : -1;
}

}  // namespace tovan::sim
