// One device's download hooks: forwards what the download shows to the
// shared reporter, runs the settling waits through an injectable sleep, and
// passes a stop request on to the download. Given the image's digest, it
// checks that the bytes read are the image that was checked.
#pragma once
#include <cstddef>
#include <functional>

#include "cli/reporter.h"
#include "cli/stop_request.h"
#include "transfer/download.h"
#include "transfer/sha256.h"

namespace tovan::cli {

// Waits `ms` milliseconds, calling `tick` with the time still to go first and
// then about once a second; ends early once `stop` is requested.
using SettleFn = std::function<void(unsigned ms, const StopRequest& stop,
                                    const std::function<void(unsigned left_ms)>& tick)>;

// The real wait, on the monotonic clock.
void sleep_settle(unsigned ms, const StopRequest& stop, const std::function<void(unsigned left_ms)>& tick);

class DeviceHooks : public DownloadHooks {
public:
    // `taken_out`, when given, is requested once the device is seen taken out
    // (and on every stop): the settling waits end then too, and the download
    // ends as interrupted, with removed_while_storing() set.
    DeviceHooks(std::size_t device, Reporter& reporter, SettleFn settle, const StopRequest& stop,
                const Sha256Digest* expected = nullptr, const StopRequest* taken_out = nullptr);

    void started(const ImageLayout& layout) override;
    void step() override;
    void settle(unsigned index, unsigned count, unsigned ms) override;
    void progress_done() override {}
    void message(const std::string& text) override;
    void completed() override;
    void finished(const DownloadOutcome& outcome) override;
    void unit_written(const Unit& unit) override;
    void unit_accepted(const Unit& unit) override;
    void reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed) override;
    bool stop_requested() override { return stop_.requested() || removed_; }
    void image_read(const std::uint8_t* data, std::size_t size) override;
    std::string image_changed() override;

    const DownloadOutcome& outcome() const { return outcome_; }
    // The system's messages, in order, one per line.
    const std::string& messages() const { return messages_; }
    const ImageLayout& layout() const { return layout_; }
    // The settling wait begun last, counted from 1; 0 before the first.
    unsigned settle_wait() const { return settle_wait_; }
    // The device was taken out before its settling waits ended.
    bool removed_while_storing() const { return removed_; }

private:
    std::size_t device_;
    Reporter& reporter_;
    SettleFn settle_;
    const StopRequest& stop_;
    const Sha256Digest* expected_;
    const StopRequest* taken_out_;
    bool removed_ = false;
    Sha256 read_;  // the bytes read so far
    ImageLayout layout_;
    unsigned settle_wait_ = 0;
    DownloadOutcome outcome_;
    std::string messages_;
};

}  // namespace tovan::cli
