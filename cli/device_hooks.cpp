#include "res/texts.h"
#include "cli/device_hooks.h"

#include <algorithm>
#include <chrono>

#include "cli/text_fill.h"

namespace tovan::cli {

void sleep_settle(unsigned ms, const StopRequest& stop, const std::function<void(unsigned left_ms)>& tick)
{
    using namespace std::chrono;
    const auto until = steady_clock::now() + milliseconds(ms);
    for (auto left = until - steady_clock::now(); left > steady_clock::duration::zero();
         left = until - steady_clock::now()) {
        const auto left_ms = static_cast<unsigned>(ceil<milliseconds>(left).count());
        tick(left_ms);
        if (stop.wait_for(std::min(left_ms, 1000U)))
            return;
    }
}

DeviceHooks::DeviceHooks(std::size_t device, Reporter& reporter, SettleFn settle, const StopRequest& stop,
                         const Sha256Digest* expected, const StopRequest* taken_out)
    : device_(device), reporter_(reporter), settle_(std::move(settle)), stop_(stop), expected_(expected),
      taken_out_(taken_out)
{
}

void DeviceHooks::started(const ImageLayout& layout)
{
    layout_ = layout;
    reporter_.started(device_, layout);
}

void DeviceHooks::step() {}

void DeviceHooks::settle(unsigned index, unsigned count, unsigned ms)
{
    settle_wait_ = index + 1;
    bool first = true;
    settle_(ms, taken_out_ ? *taken_out_ : stop_, [&](unsigned left_ms) {
        reporter_.settling(device_, index, count, left_ms, first);
        first = false;
    });
    if (taken_out_ && taken_out_->requested() && !stop_.requested())
        removed_ = true;
}

void DeviceHooks::message(const std::string& text)
{
    messages_ += (messages_.empty() ? "" : "\n") + text;
    reporter_.message(device_, text);
}

void DeviceHooks::completed()
{
    reporter_.completed(device_);
}

void DeviceHooks::finished(const DownloadOutcome& outcome)
{
    outcome_ = outcome;
}

void DeviceHooks::unit_written(const Unit& unit)
{
    if (reporter_.trace().on)
        reporter_.written(device_, unit);
}

void DeviceHooks::unit_accepted(const Unit& unit)
{
    reporter_.accepted(device_, unit);
}

void DeviceHooks::reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    if (reporter_.trace().on)
        reporter_.reply_read(device_, frame, delivered, failed);
}

void DeviceHooks::image_read(const std::uint8_t* data, std::size_t size)
{
    if (expected_)
        read_.update(data, size);
}

std::string DeviceHooks::image_changed()
{
    if (!expected_)
        return {};
    const Sha256Digest read = read_.finish();
    if (read == *expected_)
        return {};
    return fill_text(text::kCliImageChanged, {sha256_hex(read), sha256_hex(*expected_)});
}

}  // namespace tovan::cli
