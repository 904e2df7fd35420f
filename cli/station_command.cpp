#include "cli/station_command.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "cli/device_download.h"
#include "cli/device_log.h"
#include "cli/exit_codes.h"
#include "cli/failure_hint.h"
#include "cli/image_gate.h"
#include "cli/port_selector.h"
#include "platform/port_presence.h"

namespace tovan::cli {
namespace {

// One port of the station and the device in it.
struct Slot {
    enum State { Empty, Sending, Remove };

    std::string port;
    std::size_t view = 0;
    std::atomic<State> state{Empty};
    std::thread thread;
};

// The devices present now, by the path their port opens with.
std::map<std::string, PortInfo> present_devices(const StationOptions& options)
{
    const std::vector<PortInfo> listing = discover_ports(options.roots);
    std::map<std::string, PortInfo> present;
    for (const std::string& port : options.ports) {
        if (port_present(port, listing))
            present.emplace(port, listed_port(port, listing));
    }
    for (const PortInfo& info : listing) {
        for (const DeviceMatch& match : options.matches) {
            // The node may come a moment after the listing shows the port.
            if (device_matches(match, info) && port_present(info.device_path, listing))
                present.emplace(info.device_path, info);
        }
    }
    return present;
}

class Station {
public:
    Station(const StationOptions& options, const StationIo& io, StopRequest& stop, Reporter& reporter,
            DeviceLog* log, const Sha256Digest& digest)
        : options_(options), io_(io), stop_(stop), reporter_(reporter), log_(log),
          job_{options.image, io.settle, &digest}
    {
    }

    // Takes devices until a stop or a failed record; then waits for the
    // downloads under way. The exit status.
    int run();
    Tally tally()
    {
        std::lock_guard lock(tally_mutex_);
        return tally_;
    }

private:
    void look();
    void send(Slot& slot, const PortInfo& identity);

    const StationOptions& options_;
    const StationIo& io_;
    StopRequest& stop_;
    Reporter& reporter_;
    DeviceLog* log_;
    const DeviceJob job_;
    std::map<std::string, Slot> slots_;
    std::atomic<bool> log_failed_{false};
    std::mutex tally_mutex_;
    Tally tally_;
    double first_plugged_ = -1;
};

int Station::run()
{
    reporter_.tally(tally_);
    while (!stop_.requested() && !log_failed_) {
        look();
        if (io_.next_poll(stop_))
            break;
    }
    for (auto& [path, slot] : slots_) {
        if (slot.thread.joinable())
            slot.thread.join();
    }
    if (stop_.requested())
        return stop_.exit_status();
    return kExitLog;
}

void Station::look()
{
    const std::map<std::string, PortInfo> present = present_devices(options_);
    for (const auto& [path, identity] : present) {
        Slot& slot = slots_[path];
        if (slot.port.empty()) {
            slot.port = path;
            slot.view = reporter_.add_slot(path);
        }
        // A failed record stops the taking of devices at once, even mid-look.
        if (slot.state == Slot::Empty && !log_failed_) {
            if (slot.thread.joinable())
                slot.thread.join();
            slot.state = Slot::Sending;
            reporter_.plugged(slot.view, identity);
            slot.thread = std::thread([this, &slot, device = identity] { send(slot, device); });
        }
    }
    for (auto& [path, slot] : slots_) {
        if (slot.state == Slot::Remove && present.count(path) == 0) {
            slot.state = Slot::Empty;
            reporter_.removed(slot.view);
        }
    }
}

void Station::send(Slot& slot, const PortInfo& identity)
{
    {
        std::lock_guard lock(tally_mutex_);
        if (first_plugged_ < 0)
            first_plugged_ = io_.clock();
    }
    const DeviceResult result = download_to_device(slot.view, slot.port, job_, reporter_, stop_);
    std::string failure;
    if (log_ && log_->write(result, identity, failure) != 0) {
        log_failed_ = true;
        reporter_.notice(failure);
    }
    reporter_.finished(slot.view, result, failure_hint(result, options_.image, options_.roots));
    reporter_.remove_device(slot.view);
    Tally tally;
    {
        std::lock_guard lock(tally_mutex_);
        ++(result.completed() ? tally_.completed : tally_.failed);
        const double hours = (io_.clock() - first_plugged_) / 3600.0;
        tally_.per_hour = hours > 0 ? tally_.completed / hours : 0;
        tally = tally_;
    }
    reporter_.tally(tally);
    slot.state = Slot::Remove;
}

}  // namespace

bool poll_twice_a_second(const StopRequest& stop)
{
    return stop.wait_for(500);
}

int run_station(const StationOptions& options, const StationIo& io, StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter = make_reporter(options.mode, io.out, io.err, {}, {}, io.clock);
    // The digest is always taken: every device's bytes are checked against it.
    ImageDigest digest;
    if (pass_image_gate(options.image, options.expected, &digest, *reporter) != 0)
        return kExitImage;
    DeviceLog log([&reporter](const std::string& text) { reporter->notice(text); });
    if (!options.log.empty()) {
        std::string failure;
        if (log.open(options.log, {std::filesystem::path(options.image).filename().string(), digest, options.version},
                     failure) != 0) {
            reporter->notice(failure);
            return kExitLog;
        }
    }
    stop.on_request([&reporter] { reporter->stopping(); });
    Station station(options, io, stop, *reporter, options.log.empty() ? nullptr : &log, digest.sha256);
    const int status = station.run();
    stop.on_request({});
    reporter->station_end(station.tally(), status);
    return status;
}

}  // namespace tovan::cli
