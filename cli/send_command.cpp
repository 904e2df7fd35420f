#include "cli/send_command.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/failure_hint.h"
#include "res/texts.h"
#include "transfer/download.h"
#include "platform/image_file.h"
#include "transfer/port_setup.h"

namespace tovan::cli {
namespace {

DeviceResult send_to_device(std::size_t device, const SendOptions& options, Reporter& reporter,
                            const SettleFn& settle, const StopRequest& stop)
{
    const auto begin = std::chrono::steady_clock::now();
    DeviceResult result;
    result.port = options.ports[device];
    SerialLine line;
    if (open_port(line, result.port, result.port_failure) != 0 ||
        configure_port(line, result.port_failure) != 0) {
        result.port_failed = true;
        result.message = port_failure_text(result.port_failure);
        reporter.message(device, result.message);
    } else {
        DeviceHooks hooks(device, reporter, settle, stop);
        result.outcome = run_download(line, options.image, hooks);
        result.unit = result.outcome.unit;
        result.layout = hooks.layout();
        result.settle_wait = hooks.settle_wait();
        result.message = hooks.messages();
        if (result.interrupted()) {
            result.stop_status = stop.exit_status();
            result.message = interruption_text(result);
            reporter.message(device, result.message);
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    reporter.finished(device, result, failure_hint(result, options.image, options.roots));
    return result;
}

// An image that cannot be sent to any device stops the run before a port is
// touched: 0, or -1 with the failure reported.
int check_image(const std::string& path, Reporter& reporter)
{
    ImageFile image;
    std::uint64_t length = 0;
    if (image.open(path) != 0 || image.length(length) != 0) {
        reporter.image_failed(path, text::kFileOpenFailed, image_open_hint(path, image.last_error()));
        return -1;
    }
    if (!layout_for(length)) {
        reporter.image_failed(path, text::kImageTooLarge, image_too_large_hint(path, length));
        return -1;
    }
    return 0;
}

}  // namespace

int run_send(const SendOptions& options, const SendIo& io, StopRequest& stop)
{
    const std::unique_ptr<Reporter> reporter =
        make_reporter(options.mode, io.out, io.err, options.trace, options.ports, monotonic_seconds);
    if (check_image(options.image, *reporter) != 0)
        return kExitImage;
    stop.on_request([&reporter] { reporter->stopping(); });
    std::vector<DeviceResult> results(options.ports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < options.ports.size(); ++i)
        threads.emplace_back([&, i] { results[i] = send_to_device(i, options, *reporter, io.settle, stop); });
    for (std::thread& thread : threads)
        thread.join();
    stop.on_request({});
    int status = kExitCompleted;
    for (const DeviceResult& result : results) {
        if (!result.completed()) {
            status = result.exit_code();
            break;
        }
    }
    if (std::any_of(results.begin(), results.end(), [](const DeviceResult& r) { return r.interrupted(); }))
        status = stop.exit_status();
    reporter->summary(results, status);
    return status;
}

}  // namespace tovan::cli
