#include "station/port_wait.h"

#include "platform/port_presence.h"
#include "platform/system_error.h"
#include "res/texts.h"
#include "station/failure_hint.h"
#include "station/port_gone.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

// How often a busy port is looked at again.
constexpr unsigned kRetryMs = 200;

}  // namespace

int open_when_free(SerialLine& line, const std::string& device_path, Failure& failure, const PortWait& wait)
{
    // A device that is no serial line is never worth waiting for, however many hold it.
    if (known_not_terminal(device_path, wait.roots)) {
        failure = port_open_failure(not_serial_code(), line.open_failure());
        return -1;
    }
    const double deadline = wait.clock() + kBusyWaitSeconds;
    std::vector<PortHolder> holders = find_holders(wait.roots, device_path);
    for (bool told = false;; told = true) {
        // A holder without a lock would not keep this open out: it is waited
        // for before the port is opened at all.
        if (holders.empty()) {
            if (open_port(line, device_path, failure) == 0)
                return 0;
            if (failure.kind != ErrorKind::Held || port_gone(device_path, wait.roots))
                return -1;
        } else {
            failure = port_open_failure(port_busy_code(), line.open_failure());
        }
        if (!told) {
            const std::string who = holders_text(holders);
            wait.tell(fill_text(text::kCliPortBusy, {who, std::to_string(int(kBusyWaitSeconds))}), who);
        }
        if (wait.clock() >= deadline || wait.ending->wait_for(kRetryMs))
            return -1;
        holders = holders_remaining(wait.roots, device_path, holders);
    }
}

}  // namespace tovan::station
