#include "station/station.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/awake_hold.h"
#include "platform/port_claim.h"
#include "platform/port_presence.h"
#include "platform/resolved_port.h"
#include "station/device_download.h"
#include "station/device_log.h"
#include "station/exit_codes.h"
#include "station/failure_hint.h"
#include "station/image_gate.h"
#include "station/port_look.h"
#include "station/port_selector.h"
#include "station/port_wait.h"
#include "text/outside_text.h"
#include "text/text_fill.h"
#include "res/texts.h"

namespace tovan::station {
namespace {

// One port of the station and the device in it. Two threads share a slot:
// the one that looks at the ports (running Station::run) and, while a
// device is sent the image, the slot's download thread. `index` is set as
// the slot is added and never changes. The hand-over:
//  Empty -> Sending: the looking thread, once the device is plugged in. It
//    joins the thread of the slot's last device, sets every other field
//    (`port` to the port as resolved at that look), then stores Sending and
//    starts the download thread, whose start sees them all.
//  Sending: the download thread reads `port`, `index` and *taken_out (a
//    StopRequest, safe from any thread) and writes nothing but `state`. The
//    looking thread still owns the rest: it reads `port` and `device`,
//    learns `serial`, and requests *taken_out when the device is gone.
//  Sending -> Remove: the download thread, as its last touch of the slot,
//    once the device's end, RemoveDevice and the tally are told (a send's:
//    once its end is told and kept); it then only returns. (A device held
//    over is put in Remove as its slot is added, with no thread.)
//  Remove -> Empty: the looking thread, when the device is seen taken out;
//    it tells Removed. The ended thread is joined at the next plug-in, or as
//    the station ends. A send's slot stays in Remove.
// `state` is atomic as the only field both threads use at once: the looking
// thread reads it on every look while the download thread stores Remove,
// and its order keeps a slot's Removed after its Finished.
struct Slot {
    enum State { Empty, Sending, Remove };

    // Its identity is the device in the slot, as it was when plugged in:
    // another node at the same name, or another USB serial number, is
    // another device.
    ResolvedPort port;
    std::size_t index = 0;  // as the observer knows it
    std::atomic<State> state{Empty};
    std::string serial;  // empty until the listing knows it
    std::string device;  // its device_key(), so that no two slots take one device
    // Requested once the device is seen taken out, or on a stop.
    std::unique_ptr<StopRequest> taken_out;
    std::thread thread;
};

class Station {
public:
    // `once`: a send, to every port of `config.ports` at once.
    Station(const StationConfig& config, const StationIo& io, StopRequest& stop, StationObserver& observer,
            DeviceLog* log, const ImageDigest& digest, bool once)
        : config_(config), io_(io), stop_(stop), observer_(observer), log_(log),
          job_{config.image, io.settle, &digest}, look_(config.roots, io.clock), once_(once)
    {
        for (const std::string& port : config.ports)
            watched_.emplace_back(resolve_port(port), PortInfo{});
    }

    // Takes devices until a stop, a failed record or the image changed (a
    // send: sends to its ports); then waits for the downloads under way. The
    // exit status.
    int run();
    // Ends the wait between two looks: on a stop, from the thread asking.
    void wake() { wake_.request(); }
    Tally tally()
    {
        std::lock_guard lock(tally_mutex_);
        return tally_;
    }
    // A send's ends, in port order, once run() has returned.
    const std::vector<DeviceResult>& results() const { return results_; }

private:
    // The run's stop, from the moment it is asked for: its status is set
    // before its notice, which wakes the looking thread, is told.
    bool stopped() const { return stop_.requested() || stop_.exit_status() != kExitCompleted; }
    void send_to_all();
    int send_status() const;
    void refresh();
    void tell_unmatched();
    void tell_not_usb(const std::string& port, const std::string& pattern);
    void look();
    bool named(const std::string& port) const;
    bool room_for(const std::string& port);
    bool claim(const ResolvedPort& port);
    void watch(Slot& slot, const ResolvedPort& now, const PortInfo& info);
    bool taken_elsewhere(const Slot& slot, const std::string& device) const;
    bool held_over(const Slot& slot) const;
    bool sending() const;
    void begin(Slot& slot, const ResolvedPort& now, const PortInfo& info);
    // Stops the taking of devices; the first reason's status is the station's.
    void halt(ExitCode status);
    void tell_image_changed(const DeviceResult& result);
    Slot* slot_for(const ResolvedPort& port);
    void send(Slot& slot, const PortInfo& identity);
    [[nodiscard]] int record_start(DeviceResult& begun, const PortInfo& identity);
    void log_failed(const Failure& failure);
    void tell_counted(const DeviceResult& result);

    const StationConfig& config_;
    const StationIo& io_;
    StopRequest& stop_;
    StationObserver& observer_;
    DeviceLog* log_;
    const DeviceJob job_;
    std::map<std::string, Slot> slots_;
    // The ports this station holds; held until it ends, after its downloads.
    std::map<std::string, PortClaim> claims_;
    // The listing as last read, and the ports watched in it: the named ones
    // first, resolved as the station starts, then those the selectors match
    // that no named one stands for.
    PortLook look_;
    std::vector<std::pair<ResolvedPort, PortInfo>> watched_;
    bool listed_ = false;  // the listing was read once, and the patterns it lacks told
    // Ports a name pattern took that have no USB identity, ports another
    // station held, matched ports past the last slot: each told once.
    std::set<std::string> told_not_usb_;
    std::set<std::string> held_elsewhere_;
    std::set<std::string> told_beyond_;
    // Why no new device is taken: kExitLog after a record that could not be
    // written, kExitImage once the image changed or cannot be read (every
    // device after would fail, as no device may get a mix of two images);
    // 0 while devices are taken.
    std::atomic<int> halted_{0};
    std::atomic<bool> image_changed_{false};  // and told so
    // The count and first_plugged_; held only while counting, never while telling.
    std::mutex tally_mutex_;
    // Orders the tallies' telling as they were counted (tell_counted).
    std::mutex tally_telling_;
    Tally tally_;
    double first_plugged_ = -1;
    std::size_t slots_added_ = 0;
    std::size_t matched_slots_ = 0;
    const bool once_;
    // Requested on a stop, and for a send once its last download ended.
    StopRequest wake_;
    std::atomic<std::size_t> downloads_left_{0};  // a send's
    std::vector<DeviceResult> results_;           // a send's, by slot
};

int Station::run()
{
    if (once_)
        send_to_all();
    else
        observer_.notify(event::TallyChanged{tally_});
    for (;;) {
        look();
        // Once halted no device is taken, nor once a send has begun its
        // downloads, but the ones under way are still watched until they end.
        if ((halted_ != 0 || once_) && !sending())
            break;
        if (stopped() || io_.next_poll(wake_))
            break;
    }
    for (auto& [path, slot] : slots_) {
        // A stop cuts short the waits that watch for the device's removal.
        if (stopped() && slot.taken_out)
            slot.taken_out->request();
        if (slot.thread.joinable())
            slot.thread.join();
    }
    if (once_)
        return send_status();
    if (stopped())
        return stop_.exit_status();
    return halted_;
}

// A send: a slot for every port, in the order named, and its download begun
// whether a device is seen there or not (only the open can tell of some).
void Station::send_to_all()
{
    refresh();
    results_.resize(config_.ports.size());
    downloads_left_ = config_.ports.size();
    for (const auto& [port, info] : watched_) {
        Slot& slot = slots_[port.name];
        slot.index = slots_added_++;
        observer_.notify(event::SlotAdded{slot.index, port.name, false});
        begin(slot, port, info);
    }
}

// The stop's status when it interrupted a download; else the first failed
// device's, in port order; else a record not kept (halted_ is then kExitLog).
int Station::send_status() const
{
    if (std::any_of(results_.begin(), results_.end(), [](const DeviceResult& r) { return r.interrupted(); }))
        return stop_.exit_status();
    for (const DeviceResult& result : results_) {
        if (!result.completed())
            return result.exit_code();
    }
    return halted_;
}

void Station::halt(ExitCode status)
{
    int none = 0;
    halted_.compare_exchange_strong(none, status);
}

// Reads the listing again only when a port may have come or gone: the look
// itself asks for a few file identities and nothing more.
void Station::refresh()
{
    if (!look_.refresh())
        return;
    if (!listed_) {
        listed_ = true;
        tell_unmatched();
    }
    watched_.resize(config_.ports.size());
    std::set<std::string> named;
    for (auto& [port, info] : watched_) {
        port = look_again(port, look_.listing());
        info = listed_port(port, look_.listing());
        named.insert(device_key(port.path));
    }
    for (const PortInfo& info : look_.listing()) {
        for (const DeviceMatch& match : config_.matches) {
            if (device_matches(match, info) && named.count(device_key(info.device_path)) == 0) {
                watched_.emplace_back(resolve_port(info.device_path), info);
                if (!match.pattern.empty() && info.vendor_id.empty())
                    tell_not_usb(info.device_path, match.pattern);
                break;
            }
        }
    }
}

// A pattern or selector with no port at the start is most often mistyped;
// a device that appears under it later is taken all the same.
void Station::tell_unmatched()
{
    for (const DeviceMatch& match : config_.matches) {
        const std::vector<PortInfo>& listing = look_.listing();
        if (std::none_of(listing.begin(), listing.end(),
                         [&match](const PortInfo& port) { return device_matches(match, port); })) {
            const std::string text = match_text(match);
            event::Notice notice = event::notice_of(fill_text(text::kCliMatchesNothing, {text}),
                                             event::Notice::About::MatchesNothing, config_.log);
            notice.pattern = text;
            observer_.notify(notice);
        }
    }
}

// A pattern such as COM* takes a PC's own ports too (the motherboard's,
// Bluetooth, remote management): each gets a start frame like a device.
void Station::tell_not_usb(const std::string& port, const std::string& pattern)
{
    if (!told_not_usb_.insert(port).second)
        return;
    event::Notice notice = event::notice_of(fill_text(text::kCliMatchNotUsb, {outside_text(port), outside_text(pattern)}),
                                     event::Notice::About::MatchNotUsb, config_.log);
    notice.port = port;
    notice.pattern = pattern;
    observer_.notify(notice);
}

void Station::look()
{
    refresh();
    std::set<std::string> seen;
    for (auto& [port, info] : watched_) {
        if (!seen.insert(port.name).second)
            continue;
        port = look_again(port, look_.listing());
        if (Slot* slot = slot_for(port))
            watch(*slot, port, info);
    }
    // A matched port that left the listing: its device is gone.
    for (auto& [port, slot] : slots_) {
        if (seen.count(port) == 0)
            watch(slot, {}, {});
    }
}

void Station::watch(Slot& slot, const ResolvedPort& now, const PortInfo& info)
{
    const bool same = same_device({slot.port.identity, slot.serial}, {now.identity, info.serial});
    if (same && slot.serial.empty())
        slot.serial = info.serial;
    // A device that could not be seen as its download began (a port only the
    // open can tell of) is not watched: it would seem taken out at once.
    if (slot.state == Slot::Sending && slot.port.identity.present && !same)
        slot.taken_out->request();
    // A send's port is sent to once.
    if (once_)
        return;
    if (slot.state == Slot::Remove && !same) {
        slot.state = Slot::Empty;
        observer_.notify(event::Removed{slot.index});
    }
    // A halt or a stop ends the taking of devices at once, even mid-look.
    if (slot.state != Slot::Empty || !now.identity.present || halted_ != 0 || stop_.requested())
        return;
    const std::string device = device_key(now.path);
    if (taken_elsewhere(slot, device))
        return;
    begin(slot, now, info);
}

// The slot's device, seen as `now` and `info`, is sent the image on a thread
// of its own.
void Station::begin(Slot& slot, const ResolvedPort& now, const PortInfo& info)
{
    if (slot.thread.joinable())
        slot.thread.join();
    slot.port = now;
    slot.serial = info.serial;
    slot.device = device_key(now.path);
    slot.taken_out = std::make_unique<StopRequest>();
    slot.state = Slot::Sending;
    if (!once_)
        observer_.notify(event::Plugged{slot.index, info});
    slot.thread = std::thread([this, &slot, device = info] { send(slot, device); });
}

// Whether another slot has this device already, under another name.
bool Station::taken_elsewhere(const Slot& slot, const std::string& device) const
{
    for (const auto& [port, other] : slots_) {
        if (&other != &slot && other.state != Slot::Empty && other.device == device)
            return true;
    }
    return false;
}

bool Station::held_over(const Slot& slot) const
{
    const auto& ports = config_.awaiting_removal;
    return std::find(ports.begin(), ports.end(), slot.port.name) != ports.end() ||
           held_elsewhere_.count(slot.port.name) != 0;
}

bool Station::sending() const
{
    for (const auto& [port, slot] : slots_) {
        if (slot.state == Slot::Sending)
            return true;
    }
    return false;
}

// The port's slot, added the first time the port is watched; null while
// another station holds the port, and for a matched port past the last slot.
Slot* Station::slot_for(const ResolvedPort& port)
{
    const auto found = slots_.find(port.name);
    if (found != slots_.end())
        return &found->second;
    const bool by_name = named(port.name);
    if ((!by_name && !room_for(port.name)) || !claim(port))
        return nullptr;
    if (!by_name)
        ++matched_slots_;
    Slot& slot = slots_[port.name];
    slot.port = {port.name, port.path, {}};
    slot.index = slots_added_++;
    // A device left in the fixture by an earlier run, or in a port taken up
    // from another station, may be mid-way or flashed already: sent again
    // at once, it would refuse and count as failed. It is taken out first,
    // as after any send; the device is the one there as the slot is added.
    if (held_over(slot)) {
        slot.port = port;
        slot.device = device_key(port.path);
        if (port.identity.present)
            slot.state = Slot::Remove;
    }
    observer_.notify(event::SlotAdded{slot.index, port.name});
    if (slot.state == Slot::Remove)
        observer_.notify(event::RemoveDevice{slot.index});
    return &slot;
}

bool Station::named(const std::string& port) const
{
    return std::find(config_.ports.begin(), config_.ports.end(), port) != config_.ports.end();
}

// Whether a slot is left for a matched port: the named ports always have
// theirs (the start refuses more than there are), the matched ones share
// those left. A port past them is told once.
bool Station::room_for(const std::string& port)
{
    const std::size_t limit = config_.max_slots;
    if (limit == 0 || matched_slots_ < limit - config_.ports.size())
        return true;
    if (told_beyond_.insert(port).second) {
        event::Notice notice = event::notice_of(fill_text(text::kCliBeyondLimit, {outside_text(port), std::to_string(limit)}),
                                         event::Notice::About::BeyondLimit, config_.log);
        notice.port = port;
        notice.limit = limit;
        observer_.notify(notice);
    }
    return false;
}

// Claims the port for this station; false while another station holds it,
// which is told once. A claim that cannot be made at all (no lock can be
// written on this machine) leaves the port watched as before.
bool Station::claim(const ResolvedPort& port)
{
    PortClaim& claim = claims_[port.name];
    Failure failure;
    if (claim.claim(port.path, failure) == 0 || failure.cause != FailureCause::PortClaimed)
        return true;
    claims_.erase(port.name);
    if (held_elsewhere_.insert(port.name).second) {
        event::Notice notice = event::notice_of(fill_text(text::kCliPortHeld, {outside_text(port.name), holders_text({failure.holder})}),
                                         event::Notice::About::PortHeld, config_.log);
        notice.port = port.name;
        notice.holder = failure.holder;
        observer_.notify(notice);
    }
    return false;
}

void Station::send(Slot& slot, const PortInfo& identity)
{
    if (!once_) {
        std::lock_guard lock(tally_mutex_);
        if (first_plugged_ < 0)
            first_plugged_ = io_.clock();
    }
    DeviceJob job = job_;
    job.taken_out = slot.taken_out.get();
    const std::size_t index = slot.index;
    const PortWait wait{config_.roots, io_.clock, slot.taken_out.get(),
                        [this, index](const std::string& text, const std::string& holders) {
                            observer_.notify(
                                event::SlotMessage{index, text, event::SlotMessage::About::PortBusy, holders});
                        }};
    // A device appears in a station's port before the program that looked
    // at it (a modem manager) lets go; a send's port busy is told at once.
    if (!once_)
        job.open = [&wait](SerialLine& line, const std::string& device_path, Failure& failure) {
            return open_when_free(line, device_path, failure, wait);
        };
    if (log_)
        job.before_download = [this, &identity](DeviceResult& begun) { return record_start(begun, identity); };
    const DeviceResult result = download_to_device(slot.index, slot.port, job, observer_, stop_);
    // A device whose start could not be recorded was sent nothing, and the
    // log has just failed: its end is told, not recorded.
    LogHead head;
    Failure failure;
    if (log_ && !result.log_failed && log_->write(result, identity, failure, &head) != 0)
        log_failed(failure);
    // A station cannot go on with an image that changed; a send ends anyway.
    if (result.image_failed() && !once_)
        tell_image_changed(result);
    observer_.notify(event::Finished{
        slot.index, result, failure_hint(result, config_.image, config_.roots, once_ ? HintFor::Send : HintFor::Station),
        head});
    if (once_) {
        results_[slot.index] = result;
        slot.state = Slot::Remove;
        if (--downloads_left_ == 0)
            wake_.request();
        return;
    }
    observer_.notify(event::RemoveDevice{slot.index});
    tell_counted(result);
    slot.state = Slot::Remove;
}

// The device's started record, before its first byte: a device whose start
// cannot be recorded is sent nothing, so that no device is flashed without a
// trace, and no new device is taken.
int Station::record_start(DeviceResult& begun, const PortInfo& identity)
{
    LogHead head;
    Failure failure;
    if (log_->start(begun, identity, head, failure) != 0) {
        begun.message = failure.message;
        log_failed(failure);
        return -1;
    }
    begun.start_record = head.seq;
    return 0;
}

// A record not kept: no new device is taken, and the front end is told why.
void Station::log_failed(const Failure& failure)
{
    halt(kExitLog);
    event::Notice notice = event::notice_of(failure.message, event::Notice::About::LogFailed, config_.log);
    notice.error = failure.code;
    notice.refusal = failure.cause;
    observer_.notify(notice);
}

// Counts the device's end and tells the tally. Two devices ending together
// must reach the front end in the order they were counted, or it is left
// showing the older tally: counting and telling happen under tally_telling_,
// which only the tallies take. The count's own lock is let go before the
// telling, so a front end slow with a tally holds up the other devices'
// tallies, but no device's start or end.
void Station::tell_counted(const DeviceResult& result)
{
    std::lock_guard telling(tally_telling_);
    Tally counted;
    {
        std::lock_guard lock(tally_mutex_);
        ++(result.completed() ? tally_.completed : tally_.failed);
        if (result.interrupted())
            ++tally_.interrupted;
        const double hours = (io_.clock() - first_plugged_) / 3600.0;
        tally_.per_hour = hours > 0 ? tally_.completed / hours : 0;
        counted = tally_;
    }
    observer_.notify(event::TallyChanged{counted});
}

// The image is no longer the one checked at the start (changed, gone, or its
// file system failing): said once, however many downloads under way find it so.
void Station::tell_image_changed(const DeviceResult& result)
{
    halt(kExitImage);
    if (image_changed_.exchange(true))
        return;
    event::Notice notice = event::notice_of(fill_text(text::kCliStationImageChanged, {config_.image}),
                                     event::Notice::About::ImageChanged, config_.log);
    notice.image = config_.image;
    notice.error = result.outcome.error_code;
    observer_.notify(notice);
}

// The end of a run that did not start, with why.
int not_started(StationObserver& observer, ExitCode status, const std::string& why, bool once)
{
    event::Ended ended;
    ended.exit_status = status;
    if (once)
        ended.results.emplace();
    ended.refusal = why;
    observer.notify(ended);
    return status;
}

int run(const StationConfig& config, const StationIo& io, StopRequest& stop, StationObserver& observer, bool once)
{
    if (config.max_slots != 0 && config.ports.size() > config.max_slots) {
        const std::string text =
            fill_text(text::kCliTooManyPorts, {std::to_string(config.ports.size()), std::to_string(config.max_slots)});
        observer.notify(event::PortsRefused{text, config.max_slots});
        return not_started(observer, kExitUsage, text, once);
    }
    Failure twice;
    if (refuse_named_twice(config.ports, twice) != 0) {
        observer.notify(event::PortsRefused{twice.message});
        return not_started(observer, kExitUsage, twice.message, once);
    }
    // The digest is always taken: every device's bytes are checked against it.
    ImageDigest digest;
    Failure refusal;
    const int gate = pass_image_gate(config.image, config.expected, &digest, refusal);
    const bool other_sha256 = refusal.cause == FailureCause::ImageOtherSha256;
    const std::string name = std::filesystem::path(config.image).filename().string();
    if (gate == 0 || other_sha256)
        observer.notify(
            event::ImageChecked{name, digest.length, digest.sha256, config.expected, gate == 0, config.image});
    if (gate != 0) {
        observer.notify(event::ImageFailed{config.image, refusal.message, refusal.hint, other_sha256});
        return not_started(observer, kExitImage, refusal.message, once);
    }
    DeviceLog log([&observer, &config](const std::string& text) {
        observer.notify(event::notice_of(text, event::Notice::About::LogReopened, config.log));
    });
    if (!config.log.empty()) {
        Failure failure;
        if (log.open(config.log, config.image, {name, digest, config.version}, failure) != 0) {
            event::Notice notice = event::notice_of(failure.message, event::Notice::About::LogFailed, config.log);
            notice.error = failure.code;
            notice.refusal = failure.cause;
            observer.notify(notice);
            return not_started(observer, kExitLog, failure.message, once);
        }
    }
    Station station(config, io, stop, observer, config.log.empty() ? nullptr : &log, digest, once);
    stop.on_request([&observer, &station] {
        observer.notify(event::Stopping{});
        station.wake();
    });
    // A station waits for devices that no user activity announces.
    const int status = [&station] {
        const AwakeHold awake(AwakeNeed::System);
        return station.run();
    }();
    stop.on_request({});
    event::Ended ended;
    ended.tally = station.tally();
    ended.exit_status = status;
    if (once)
        ended.results = station.results();
    if (!config.log.empty() && log.head(ended.log_head) != 0)
        ended.log_head = {};
    observer.notify(ended);
    return status;
}

}  // namespace

bool poll_twice_a_second(const StopRequest& stop)
{
    return stop.wait_for(500);
}

int run_station(const StationConfig& config, const StationIo& io, StopRequest& stop, StationObserver& observer)
{
    return run(config, io, stop, observer, false);
}

int run_send(const std::vector<PortRequest>& requests, const StationConfig& config, const StationIo& io,
             StopRequest& stop, StationObserver& observer)
{
    StationConfig send = config;
    send.matches.clear();
    Failure failure;
    if (resolve_ports(requests, config.roots, send.ports, failure) != 0) {
        observer.notify(event::PortsRefused{failure.message});
        return not_started(observer, kExitUsage, failure.message, true);
    }
    return run(send, io, stop, observer, true);
}

}  // namespace tovan::station
