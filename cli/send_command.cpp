#include "cli/send_command.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/failure_hint.h"
#include "cli/json_line.h"
#include "res/texts.h"
#include "transfer/download.h"
#include "transfer/image_file.h"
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
        result.unit = hooks.unit();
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
// touched: 0, or -1 with the message shown.
int check_image(const SendOptions& options, const SendIo& io)
{
    ImageFile image;
    std::uint64_t length = 0;
    std::string message, hint;
    if (image.open(options.image) != 0 || image.length(length) != 0) {
        message = text::kFileOpenFailed;
        hint = image_open_hint(options.image, image.last_error());
    } else if (!layout_for(length)) {
        message = text::kImageTooLarge;
        hint = image_too_large_hint(options.image, length);
    } else {
        return 0;
    }
    std::fprintf(io.err, "%s: %s\n%s\n", options.image.c_str(), message.c_str(), hint.c_str());
    if (options.mode == OutputMode::Json)
        std::fprintf(io.out, "%s\n",
                     JsonLine().add("event", "summary").add("exit", static_cast<int>(kExitImage))
                         .add("message", message).add_json("devices", "[]").text().c_str());
    return -1;
}

}  // namespace

int run_send(const SendOptions& options, const SendIo& io, StopRequest& stop)
{
    if (check_image(options, io) != 0)
        return kExitImage;
    Reporter reporter(io.out, io.err, options.mode, options.trace, options.ports, monotonic_seconds);
    stop.on_request([&reporter] { reporter.stopping(); });
    std::vector<DeviceResult> results(options.ports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < options.ports.size(); ++i)
        threads.emplace_back([&, i] { results[i] = send_to_device(i, options, reporter, io.settle, stop); });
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
    reporter.summary(results, status);
    return status;
}

}  // namespace tovan::cli
