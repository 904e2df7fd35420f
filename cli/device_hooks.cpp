#include "cli/device_hooks.h"

#include <chrono>
#include <thread>

namespace tovan::cli {

void sleep_settle(unsigned ms, const std::function<void(unsigned left_ms)>& tick)
{
    using namespace std::chrono;
    const auto until = steady_clock::now() + milliseconds(ms);
    for (auto left = until - steady_clock::now(); left > steady_clock::duration::zero();
         left = until - steady_clock::now()) {
        tick(static_cast<unsigned>(ceil<milliseconds>(left).count()));
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, seconds(1)));
    }
}

DeviceHooks::DeviceHooks(std::size_t device, Reporter& reporter, SettleFn settle)
    : device_(device), reporter_(reporter), settle_(std::move(settle))
{
}

void DeviceHooks::started(const ImageLayout& layout)
{
    layout_ = layout;
    reporter_.started(device_, layout);
}

void DeviceHooks::step()
{
    // A step comes before every block write, so it names the next unit.
    if (unit_ <= layout_.blocks)
        ++unit_;
}

void DeviceHooks::settle(unsigned index, unsigned count, unsigned ms)
{
    bool first = true;
    settle_(ms, [&](unsigned left_ms) {
        reporter_.settling(device_, index, count, left_ms, first);
        first = false;
    });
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

}  // namespace tovan::cli
