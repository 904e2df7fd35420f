#include "sim/device_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>

#include "transfer/crc16.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan::sim {
namespace {

using Nanos = std::int64_t;
constexpr Nanos kNanosPerSecond = 1'000'000'000;
constexpr Nanos kNanosPerMs = 1'000'000;
constexpr std::size_t kReadChunk = 65536;

Nanos now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanos{ts.tv_sec} * kNanosPerSecond + ts.tv_nsec;
}

void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int set_flags(int fd, int status_flags)
{
    const int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl | status_flags) < 0)
        return -1;
    return fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Writes the whole iovec list, resuming after short writes. 0 or -1.
int writev_all(int fd, iovec* iov, int count)
{
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        std::size_t done = static_cast<std::size_t>(n);
        while (count > 0 && done >= iov->iov_len) {
            done -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + done;
            iov->iov_len -= done;
        }
    }
    return 0;
}

std::uint16_t crc_on_wire(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Whole sectors of a block checked so far, while the rest is still arriving.
struct SectorCheck {
    std::size_t whole = 0;  // whole sectors in the unit
    std::size_t done = 0;
    bool intact = true;
};

// How waiting for bytes (or for time to pass) ended. Quiet: the host sent
// nothing for its time-out.
enum class Step { Done, Short, Stopped, Closed, Quiet };

// How the device answered one unit.
enum class Answer { Accepted, Failed, Stopped, Closed };

// How one download (or the wait for one) ended.
enum class End { Completed, Failed, Stopped, Idle, Closed };

}  // namespace

struct DeviceSim::State {
    SimConfig config;
    std::string slave_path;
    int master = -1;
    int slave = -1;  // our own slave descriptor: keeps the line up and raw
    int wake_read = -1;
    int wake_write = -1;
    std::atomic<bool> stopping{false};
    bool link_made = false;
    bool narrate = false;

    Nanos rx_clock = 0;  // when the last byte read was on the wire, when paced
    Nanos tx_clock = 0;
    std::vector<std::uint8_t> unit = std::vector<std::uint8_t>(kBlockWire);

    // The download in progress.
    DownloadRecord current;
    bool settled = false;
    std::uint32_t image_length = 0;
    std::vector<std::uint8_t> image;  // in memory, when not saving
    int part_fd = -1;

    mutable std::mutex mutex;  // guards `records` and `last_image`
    std::vector<DownloadRecord> records;
    std::vector<std::uint8_t> last_image;

    std::string part_path() const { return config.save_path + ".part"; }
    bool saving() const { return !config.save_path.empty(); }

    [[gnu::format(printf, 2, 3)]] void note(const char* format, ...)
    {
        if (!narrate)
            return;
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }

    // Sleeps until the monotonic time `deadline`; false when stop() came first.
    // Long waits poll the wake pipe; the last stretch is an absolute sleep so
    // pacing does not drift by a scheduler tick per unit.
    bool sleep_until(Nanos deadline)
    {
        for (;;) {
            if (stopping.load())
                return false;
            const Nanos left = deadline - now_ns();
            if (left <= 0)
                return true;
            if (left > 2 * kNanosPerMs) {
                pollfd p{wake_read, POLLIN, 0};
                const Nanos ms = std::min<Nanos>((left - kNanosPerMs) / kNanosPerMs, INT_MAX);
                ::poll(&p, 1, static_cast<int>(ms));
                continue;
            }
#if defined(TIMER_ABSTIME)
            timespec ts{static_cast<time_t>(deadline / kNanosPerSecond),
                        static_cast<long>(deadline % kNanosPerSecond)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
#else
            timespec ts{0, static_cast<long>(left)};
            nanosleep(&ts, nullptr);
#endif
        }
    }

    // How long to wait for the host's next byte, for poll(): serving one
    // download with a host time-out, that time-out; else without limit.
    int host_wait_ms() const
    {
        if (config.keep_serving || config.host_timeout_ms == 0)
            return -1;
        return static_cast<int>(std::min<unsigned>(config.host_timeout_ms, INT_MAX));
    }

    // The time `n` bytes take on the line at ten bits a byte.
    Nanos line_time(std::size_t n) const
    {
        return static_cast<Nanos>(n) * 10 * kNanosPerSecond / config.baud;
    }

    // Receives up to `want` bytes of a unit into `unit`. The first byte is
    // awaited up to the host's time-out; after it, a gap of idle_ms ends the
    // unit short.
    // With `check`, each whole sector's CRC is verified as soon as it is in,
    // so the checking overlaps the host's writing.
    Step receive(std::size_t want, std::size_t& got, SectorCheck* check = nullptr)
    {
        got = 0;
        // Paced reads take about 10 ms of line time each, so the host's writes
        // are throttled as a draining UART would; unpaced reads take all there is.
        const std::size_t chunk =
            config.baud ? std::max<std::size_t>(64, config.baud / 1000) : kReadChunk;
        // Bytes that were already waiting followed the previous ones on the
        // line without a gap, however late this thread woke; bytes that had
        // to be waited for start the line clock anew.
        bool waited = true;
        while (got < want) {
            if (stopping.load())
                return Step::Stopped;
            // Read first and poll only when nothing is waiting: one system
            // call per chunk while the host keeps the line busy.
            const ssize_t n = ::read(master, unit.data() + got, std::min(chunk, want - got));
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                if (check)
                    check_sectors(*check, got);
                if (config.baud) {
                    const Nanos from = waited ? std::max(rx_clock, now_ns()) : rx_clock;
                    rx_clock = from + line_time(static_cast<std::size_t>(n));
                    waited = false;
                    if (!sleep_until(rx_clock))
                        return Step::Stopped;
                }
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                note("the host closed the line");
                return Step::Closed;
            }
            if (errno == EINTR)
                continue;
            pollfd p[2] = {{master, POLLIN, 0}, {wake_read, POLLIN, 0}};
            const int timeout = got == 0 ? host_wait_ms() : static_cast<int>(config.idle_ms);
            const int r = ::poll(p, 2, timeout);
            waited = true;
            if (r < 0 && errno != EINTR)
                return Step::Closed;
            if (r == 0 && got == 0) {
                note("nothing from the host for %u ms", config.host_timeout_ms);
                return Step::Quiet;
            }
            if (r == 0)
                return Step::Short;
            if (r > 0 && (p[0].revents & POLLNVAL))
                return Step::Closed;
        }
        return Step::Done;
    }

    // Discards whatever the host has sent that is still unread.
    void drain()
    {
        std::uint8_t junk[4096];
        while (::read(master, junk, sizeof junk) > 0) {
        }
    }

    // Writes `n` reply bytes, taking their line time first when paced.
    Step send(const std::uint8_t* data, std::size_t n)
    {
        if (config.baud) {
            tx_clock = std::max({tx_clock, rx_clock, now_ns()}) + line_time(n);
            if (!sleep_until(tx_clock))
                return Step::Stopped;
        }
        while (n > 0) {
            const ssize_t w = ::write(master, data, n);
            if (w > 0) {
                data += w;
                n -= static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                return Step::Closed;
            pollfd p[2] = {{master, POLLOUT, 0}, {wake_read, POLLIN, 0}};
            ::poll(p, 2, -1);
            if (stopping.load())
                return Step::Stopped;
        }
        return Step::Done;
    }

    Answer sent(Step s, Answer on_done)
    {
        if (s == Step::Stopped)
            return Answer::Stopped;
        if (s == Step::Closed)
            return Answer::Closed;
        return on_done;
    }

    // Closes the line at once, as a device that drops off the port.
    void hang_up()
    {
        close_fd(master);
        close_fd(slave);
    }

    // The fault for `unit`, taken out so it fires once. A split only changes
    // how an accept is delivered, so it waits for a unit that is accepted.
    std::optional<Fault> take_fault(unsigned unit, std::uint16_t code)
    {
        const auto it = config.faults.find(unit);
        if (it == config.faults.end() || (it->second.kind == Fault::Kind::Split && code != 0))
            return std::nullopt;
        const Fault fault = it->second;
        config.faults.erase(it);
        return fault;
    }

    // Answers one received unit. `code` is the refusal the unit earned (0 if
    // none); `commit` runs only when the unit is about to be accepted and may
    // still refuse it. A unit that ends the download settles it before its
    // reply goes out, so whoever sees the reply also sees the outcome.
    Answer respond(unsigned unit_no, std::size_t size, std::uint16_t code, bool last,
                   const std::function<std::uint16_t()>& commit)
    {
        std::optional<Fault> fault = take_fault(unit_no, code);
        if (!fault || fault->kind == Fault::Kind::Split) {
            if (code == 0)
                code = commit();
            if (code != 0)
                fault.reset();
        }
        std::uint8_t frame[kFrameSize];
        if (fault) {
            switch (fault->kind) {
            case Fault::Kind::Refuse:
                drain();
                current.refusal_code = fault->refusal_code;
                note("unit %u: %zu bytes, refused with code %u (injected)", unit_no, size,
                     fault->refusal_code);
                settle(false);
                make_reply(frame, kStatusRefused, fault->refusal_code);
                return sent(send(frame, sizeof frame), Answer::Failed);
            case Fault::Kind::Silent:
                drain();
                note("unit %u: %zu bytes, no reply (injected)", unit_no, size);
                settle(false);
                return Answer::Failed;
            case Fault::Kind::Garbage: {
                drain();
                note("unit %u: %zu bytes, garbage reply (injected)", unit_no, size);
                settle(false);
                const std::uint8_t garbage[kFrameSize] = {0xA5, kStatusAccepted, 0x5A, 0xFF,
                                                          0x00, 0x13, 0x37, 0x00};
                return sent(send(garbage, sizeof garbage), Answer::Failed);
            }
            case Fault::Kind::Split: {
                note("unit %u: %zu bytes, accepted in two pieces (injected)", unit_no, size);
                if (last)
                    settle(true);
                make_reply(frame, kStatusAccepted, 0);
                const std::size_t at = std::min<std::size_t>(fault->split_at, kFrameSize);
                Step s = send(frame, at);
                if (s == Step::Done && !sleep_until(now_ns() + fault->split_pause_ms * kNanosPerMs))
                    s = Step::Stopped;
                if (s == Step::Done)
                    s = send(frame + at, kFrameSize - at);
                return sent(s, Answer::Accepted);
            }
            case Fault::Kind::HangUp:
                note("unit %u: %zu bytes, hanging up (injected)", unit_no, size);
                settle(false);
                hang_up();
                return Answer::Closed;
            }
        }
        if (code != 0) {
            drain();
            current.refusal_code = code;
            note("unit %u: %zu bytes, refused with code %u", unit_no, size, code);
            settle(false);
            make_reply(frame, kStatusRefused, code);
            return sent(send(frame, sizeof frame), Answer::Failed);
        }
        note("unit %u: %zu bytes, accepted", unit_no, size);
        if (last)
            settle(true);
        make_reply(frame, kStatusAccepted, 0);
        return sent(send(frame, sizeof frame), Answer::Accepted);
    }

    // Verifies the whole sectors among the first `got` bytes not yet checked.
    void check_sectors(SectorCheck& check, std::size_t got) const
    {
        for (; check.done < check.whole && (check.done + 1) * kSectorWire <= got; ++check.done) {
            const std::uint8_t* p = unit.data() + check.done * kSectorWire;
            if (crc16_x25(p, kSectorData) != crc_on_wire(p + kSectorData))
                check.intact = false;
        }
    }

    // True when the partial sector after `whole` sectors carries its CRC.
    bool partial_intact(std::size_t whole, std::size_t partial) const
    {
        const std::uint8_t* p = unit.data() + whole * kSectorWire;
        return crc16_x25(p, partial) == crc_on_wire(p + partial);
    }

    // Stores the image bytes of an accepted unit: 0, or 5 (a write failure,
    // which the device reports as a failed flash write).
    std::uint16_t store(std::size_t whole, std::size_t partial)
    {
        if (!saving()) {
            const std::uint8_t* p = unit.data();
            for (std::size_t i = 0; i < whole; ++i, p += kSectorWire)
                image.insert(image.end(), p, p + kSectorData);
            image.insert(image.end(), p, p + partial);
            return 0;
        }
        iovec iov[kSectorsPerBlock + 1];
        int count = 0;
        std::uint8_t* p = unit.data();
        for (std::size_t i = 0; i < whole; ++i, p += kSectorWire)
            iov[count++] = {p, kSectorData};
        if (partial > 0)
            iov[count++] = {p, partial};
        return writev_all(part_fd, iov, count) == 0 ? 0 : 5;
    }

    // Makes the saved image visible under its name: 0, or 5.
    std::uint16_t publish()
    {
        if (!saving())
            return 0;
        const int rc = ::close(part_fd);
        part_fd = -1;
        if (rc != 0 || std::rename(part_path().c_str(), config.save_path.c_str()) != 0)
            return 5;
        return 0;
    }

    // Records how the download in progress ended: the saved image is renamed
    // into place (by `publish`) or its partial file removed, and an in-memory
    // image becomes last_image(). Once per download.
    void settle(bool completed)
    {
        if (settled)
            return;
        settled = true;
        close_fd(part_fd);
        if (saving() && !completed)
            ::unlink(part_path().c_str());
        current.completed = completed;
        if (completed) {
            note("download completed: %u image bytes", image_length);
        } else {
            unsigned long long bytes = 0;
            for (const std::uint32_t size : current.unit_sizes)
                bytes += size;
            note("download failed: %zu unit(s) received, %llu bytes in all", current.unit_sizes.size(), bytes);
        }
        std::lock_guard lock(mutex);
        records.push_back(current);
        if (completed && !saving())
            last_image = std::move(image);
        image = {};
    }

    End finish(End end)
    {
        settle(end == End::Completed);
        return end;
    }

    static End end_of(Answer a)
    {
        switch (a) {
        case Answer::Stopped: return End::Stopped;
        case Answer::Closed: return End::Closed;
        default: return End::Failed;
        }
    }

    static End end_of(Step s) { return s == Step::Stopped ? End::Stopped : End::Closed; }

    // The host has the line open once its first byte is in. Serving one
    // download, our own slave descriptor goes then, so that the host closing
    // the line reads as a hang-up here.
    void host_arrived()
    {
        if (!config.keep_serving)
            close_fd(slave);
    }

    // Serves one download from its start frame to its end.
    End serve_download()
    {
        std::size_t got = 0;
        Step s = receive(kFrameSize, got);
        if (got == 0)
            return s == Step::Stopped ? End::Idle : End::Closed;
        host_arrived();
        current = {};
        settled = false;
        image_length = 0;
        current.unit_sizes.push_back(static_cast<std::uint32_t>(got));
        if (s == Step::Stopped || s == Step::Closed || s == Step::Quiet)
            return finish(end_of(s));

        const std::uint8_t* f = unit.data();
        std::uint16_t code = 0;
        std::optional<ImageLayout> layout;
        if (f[0] != 0x51 || (got > 1 && f[1] != 0x22)) {
            code = 255;
        } else if (got < kFrameSize) {
            code = 1;
        } else {
            current.download_length = (std::uint32_t{f[2]} << 24) | (std::uint32_t{f[3]} << 16) |
                                      (std::uint32_t{f[4]} << 8) | std::uint32_t{f[5]};
            layout = layout_from_download_length(current.download_length);
            if (!layout)
                code = 15;
            else
                image_length = layout->length;
        }
        // The device prepares its storage before accepting; failing that is an
        // erase failure (code 4).
        const auto prepare = [&]() -> std::uint16_t {
            if (!saving())
                return 0;
            part_fd = ::open(part_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            return part_fd >= 0 ? 0 : 4;
        };
        Answer a = respond(0, got, code, false, prepare);
        if (a != Answer::Accepted)
            return finish(end_of(a));

        const std::uint32_t last = layout->blocks + 1;
        for (std::uint32_t k = 1; k <= last; ++k) {
            const bool tail = k == last;
            const std::size_t whole = tail ? layout->tail_sectors : kSectorsPerBlock;
            const std::size_t want = tail ? layout->tail_wire_size() : kBlockWire;
            SectorCheck check{whole};
            s = receive(want, got, &check);
            if (got > 0)
                current.unit_sizes.push_back(static_cast<std::uint32_t>(got));
            if (s == Step::Stopped || s == Step::Closed || s == Step::Quiet)
                return finish(end_of(s));
            if (s == Step::Short)
                code = 1;
            else if (!check.intact || (tail && !partial_intact(whole, layout->partial)))
                code = 2;
            else
                code = 0;
            const auto commit = [&]() -> std::uint16_t {
                const std::uint16_t c = store(whole, tail ? layout->partial : 0);
                return c != 0 || !tail ? c : publish();
            };
            a = respond(k, got, code, tail, commit);
            if (a != Answer::Accepted)
                return finish(end_of(a));
        }
        return finish(End::Completed);
    }

    int make_link()
    {
        const std::string& path = config.link_path;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                errno = EEXIST;
                return -1;
            }
            if (::unlink(path.c_str()) != 0)
                return -1;
        }
        if (::symlink(slave_path.c_str(), path.c_str()) != 0)
            return -1;
        link_made = true;
        return 0;
    }

    // Removes the link, unless something else has replaced it since.
    void remove_link()
    {
        if (!link_made)
            return;
        link_made = false;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(config.link_path.c_str(), target, sizeof target - 1);
        if (n > 0 && slave_path == std::string(target, static_cast<std::size_t>(n)))
            ::unlink(config.link_path.c_str());
    }

    void close_all()
    {
        hang_up();
        close_fd(part_fd);
        close_fd(wake_read);
        close_fd(wake_write);
    }
};

DeviceSim::DeviceSim(SimConfig config) : state_(std::make_unique<State>())
{
    state_->config = std::move(config);
}

DeviceSim::~DeviceSim()
{
    state_->remove_link();
    state_->close_all();
}

int DeviceSim::open()
{
    State& s = *state_;
    if (s.master >= 0) {
        errno = EBUSY;
        return -1;
    }
    const auto fail = [&s] {
        const int saved = errno;
        s.close_all();
        errno = saved;
        return -1;
    };
    s.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (s.master < 0 || ::grantpt(s.master) != 0 || ::unlockpt(s.master) != 0)
        return fail();
    const char* name = ::ptsname(s.master);
    if (!name)
        return fail();
    s.slave_path = name;
    s.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.slave < 0)
        return fail();
    // Raw at once, so nothing the device writes is ever echoed back to it.
    termios tio{};
    if (::tcgetattr(s.slave, &tio) != 0)
        return fail();
    ::cfmakeraw(&tio);
    if (::tcsetattr(s.slave, TCSANOW, &tio) != 0)
        return fail();
    int wake[2];
    if (::pipe(wake) != 0)
        return fail();
    s.wake_read = wake[0];
    s.wake_write = wake[1];
    if (set_flags(s.master, O_NONBLOCK) != 0 || set_flags(s.wake_read, O_NONBLOCK) != 0 ||
        set_flags(s.wake_write, O_NONBLOCK) != 0)
        return fail();
    if (!s.config.link_path.empty() && s.make_link() != 0)
        return fail();
    return 0;
}

const std::string& DeviceSim::slave_path() const
{
    return state_->slave_path;
}

int DeviceSim::run()
{
    State& s = *state_;
    if (s.master < 0) {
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
    // Only an atomic store and a write(): callable from a signal handler.
    state_->stopping.store(true);
    if (state_->wake_write >= 0) {
        const char c = 1;
        const ssize_t w = ::write(state_->wake_write, &c, 1);
        (void)w;
    }
}

std::vector<DownloadRecord> DeviceSim::records() const
{
    std::lock_guard lock(state_->mutex);
    return state_->records;
}

std::vector<std::uint8_t> DeviceSim::last_image() const
{
    std::lock_guard lock(state_->mutex);
    return state_->last_image;
}

void DeviceSim::narrate_units(bool on)
{
    state_->narrate = on;
}

int DeviceSim::wait_for_host_release()
{
    State& s = *state_;
    if (s.master < 0)
        return 0;
    // The master reports a hang-up once no slave descriptor is open, so ours
    // goes first; replies still queued stay readable for the host meanwhile.
    close_fd(s.slave);
    for (;;) {
        pollfd p[2] = {{s.master, 0, 0}, {s.wake_read, POLLIN, 0}};
        const int r = ::poll(p, 2, s.host_wait_ms());
        if (s.stopping.load())
            return -1;
        if (r == 0) {
            s.note("the host kept the line %u ms without closing it", s.config.host_timeout_ms);
            return -1;
        }
        if (r > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return 0;
        if (r < 0 && errno != EINTR)
            return -1;
    }
}

}  // namespace tovan::sim
