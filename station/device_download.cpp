/*
 * Turns one job into one DeviceResult: the port is opened and set up, the job's hook runs if it
 * has one, and only then does the download start, a failed step skipping those after it. A
 * DeviceDownloadObserver stands between the download and the station's observer, and what it
 * gathered is copied out once run_download returns. The paths meet again where the duration and
 * end time are filled in.
 */
#include "station/device_download.h"

#include <chrono>

#include "res/texts.h"
#include "text/text_fill.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"

namespace tovan::station {
namespace {

// How the download ended short, for the slot's line.
event::SlotMessage ending(std::size_t slot, const std::string& text)
{
    return {slot, text, event::SlotMessage::About::Ending, {}};
}

}  // namespace

DeviceResult download_to_device(std::size_t slot, const ResolvedPort& port, const DeviceJob& job,
                                StationObserver& observer, const StopRequest& stop)
{
    const auto begin = std::chrono::steady_clock::now();
    DeviceResult result;
    result.began = std::chrono::system_clock::now();
    result.port = port.name;
    result.device_path = port.path;
    SerialLine line;
    // Setup runs only on a port that opened, so port_failure holds the reason of the one step that
    // failed.
    if (job.open(line, result.device_path, result.port_failure) != 0 ||
        configure_port(line, result.port_failure) != 0) {
        result.port_failed = true;
        result.message = result.port_failure.message;
        observer.notify(ending(slot, result.message));
    } else if (job.before_download && job.before_download(result) != 0) {
        // The hook was handed `result` itself, so the message it left there stands; no event is
        // sent from here.
        result.log_failed = true;
    } else {
        DeviceDownloadObserver device_observer(slot, observer, job.settle, stop, job.taken_out);
        result.outcome = run_download(line, job.image, device_observer.roles(job.checked));
        result.unit = result.outcome.unit;
        result.layout = device_observer.layout();
        result.settle_wait = device_observer.settle_wait();
        result.message = device_observer.messages();
        result.removed_while_storing = device_observer.removed_while_storing();
        // Tested before interrupted(), which is false once this flag is set. Cut short in the
        // second of three waits, the text gets 2 and 3.
        if (result.removed_while_storing) {
            result.message = fill_text(text::kCliRemovedWhileStoring,
                                       {std::to_string(result.settle_wait),
                                        std::to_string(result.layout.settling_waits())});
            observer.notify(ending(slot, result.message));
        } else if (result.interrupted()) {
            // exit_code() returns this status for an interrupted download.
            result.stop_status = stop.exit_status();
            result.message = interruption_text(result);
            observer.notify(ending(slot, result.message));
        }
    }
    // Measured on the steady clock, so a change of the system's time cannot distort it.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.ended = std::chrono::system_clock::now();
    return result;
}

}  // namespace tovan::station
