/*
 * Sends one image to several devices at once, a thread for each port, and sums their results up in
 * one exit status. The image gate and the log come first, and a refusal by either returns before
 * any thread starts. Each thread downloads, logs its result and then reports it; the summary and
 * the status wait until the threads have joined. A stop reaches the downloads through `stop`
 * itself and through each device's own request in `taken_out`, which also serves the device watch.
 */
#include "cli/send_command.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "cli/reporter_observer.h"
#include "res/texts.h"
#include "station/device_download.h"
#include "station/device_log.h"
#include "station/device_watch.h"
#include "station/exit_codes.h"
#include "station/failure_hint.h"
#include "station/image_gate.h"
#include "station/port_selector.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;

int run_send(const SendOptions& options, const SendIo& io, StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter =
        make_reporter(options.mode, io.out, io.err, options.trace, options.ports, monotonic_seconds);
    // With a log or an expected hash, the bytes each device is sent are checked
    // against the digest taken here.
    const bool logging = !options.log.empty();
    // The digest is wanted for the log's record as well as for an expected hash. With neither, the
    // gate and the jobs get a null pointer.
    const bool hashing = logging || options.expected.has_value();
    ImageDigest digest;
    ImageRefusal refusal;
    if (pass_image_gate(options.image, options.expected, hashing ? &digest : nullptr, refusal) != 0) {
        reporter->image_failed(options.image, refusal.message, refusal.hint);
        reporter->refused(kExitImage, refusal.message);
        return kExitImage;
    }
    // An empty image is legal, but seldom the file meant: it is told, and sent.
    std::error_code ec;
    // The left side runs first and sets `ec`. A file whose size cannot be read gives no notice
    // here.
    if (std::filesystem::file_size(options.image, ec) == 0 && !ec)
        reporter->notice(fill_text(text::kCliEmptyImage, {outside_text(options.image)}));
    using About = station::event::Notice::About;
    const auto log_notice = [&reporter, &options](const std::string& text, About about, int error) {
        station::event::Notice notice = station::event::notice_of(text, about, options.log);
        notice.error = error;
        reporter->notice(notice);
    };
    DeviceLog log([&log_notice](const std::string& text) { log_notice(text, About::LogReopened, 0); });
    std::vector<PortInfo> listing;
    if (logging) {
        std::string failure;
        int error = 0;
        if (log.open(options.log, options.image,
                     {std::filesystem::path(options.image).filename().string(), digest, options.version}, failure,
                     &error) != 0) {
            log_notice(failure, About::LogFailed, error);
            reporter->refused(kExitLog, failure);
            return kExitLog;
        }
        // Listed once, before the downloads begin, and only for the log: the threads look their
        // port up in it for the log's record.
        listing = discover_ports(options.roots);
    }
    // Holds a pointer to the local `digest`, which stays valid because the threads are joined
    // before this function returns.
    const DeviceJob job{options.image, io.settle, hashing ? &digest : nullptr};
    std::atomic<bool> log_failed{false};
    ReporterObserver observer(*reporter);
    // Each device is watched through its download as the station watches it:
    // one taken out before its settling waits end has not stored the image.
    // A stop ends the waits too.
    std::vector<StopRequest> taken_out(options.ports.size());
    // Requests every device's `taken_out`, the one its settling waits listen to, so that a stop
    // does not sit through them.
    const auto end_waits = [&taken_out, &stop] {
        for (StopRequest& request : taken_out)
            request.request();
    };
    stop.on_request([&reporter, &end_waits] {
        reporter->stopping();
        end_waits();
    });
    // A stop that came before it was listened for.
    if (stop.requested())
        end_waits();
    std::vector<ResolvedPort> ports;
    for (const std::string& port : options.ports)
        ports.push_back(resolve_port(port));
    // Given its full size before the threads start. Each thread writes only its own element, so no
    // lock is needed, and the elements are read after the joins.
    std::vector<DeviceResult> results(options.ports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < options.ports.size(); ++i)
        threads.emplace_back([&, i] {
            // A copy for each thread, because `taken_out` differs by device and the shared job
            // must not change.
            DeviceJob device_job = job;
            device_job.taken_out = &taken_out[i];
            {
                // The block limits the watch to the download: it is gone before the result is
                // logged and reported.
                const DeviceWatch watch(ports[i], options.roots, taken_out[i]);
                results[i] = download_to_device(i, ports[i], device_job, observer, stop);
            }
            std::string failure;
            int error = 0;
            // A failed log write leaves the device's result as it is and does not hold up the
            // other devices; the flag turns it into an exit status at the end.
            if (logging && log.write(results[i], listed_port(ports[i], listing), failure, &error) != 0) {
                log_failed = true;
                log_notice(failure, About::LogFailed, error);
            }
            reporter->finished(i, results[i], failure_hint(results[i], options.image, options.roots));
        });
    for (std::thread& thread : threads)
        thread.join();
    // The handler refers to locals of this function, while `stop` belongs to the caller and lives
    // on. Left in place, a later stop would call into destroyed objects.
    stop.on_request({});
    int status = kExitCompleted;
    // The first failure in the order of the ports decides, not the first in time: if ports 1 and 2
    // fail, the status is that of port 1, even if port 2 failed earlier.
    for (const DeviceResult& result : results) {
        if (!result.completed()) {
            status = result.exit_code();
            break;
        }
    }
    // A log failure counts only when the devices all completed; a device's own failure keeps its
    // code.
    if (status == kExitCompleted && log_failed)
        status = kExitLog;
    // Comes last because an interrupted device overrides both a failure's code and kExitLog.
    if (std::any_of(results.begin(), results.end(), [](const DeviceResult& r) { return r.interrupted(); }))
        status = stop.exit_status();
    reporter->summary(results, status);
    return status;
}

}  // namespace tovan::cli
