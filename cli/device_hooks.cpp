/*
 * Connects one device's download to the shared reporter. roles() gives the download this object
 * for its events, a stop token and a settling wait; notify() keeps the layout, outcome and
 * messages for later and passes events on, while wait() runs the injected sleep. They meet in
 * removed_: wait() sets it when the device is taken out, and the stop token reads it, so a removal
 * stops the download.
 */
#include "res/texts.h"
#include "cli/device_hooks.h"

#include <algorithm>
#include <chrono>

#include "cli/text_fill.h"

namespace tovan::cli {
namespace {

std::string image_changed_text(const Sha256Digest& read, const Sha256Digest& checked)
{
    return fill_text(text::kCliImageChanged, {sha256_hex(read), sha256_hex(checked)});
}

}  // namespace

void sleep_settle(unsigned ms, const StopRequest& stop, const std::function<void(unsigned left_ms)>& tick)
{
    using namespace std::chrono;
    // A fixed deadline keeps time spent in `tick` and late wake-ups from adding up.
    const auto until = steady_clock::now() + milliseconds(ms);
    for (auto left = until - steady_clock::now(); left > steady_clock::duration::zero();
         left = until - steady_clock::now()) {
        // Rounded up, so a last 0.4 ms waits 1 ms instead of spinning on 0. With ms = 2500 the
        // ticks come at about 2500, 1500 and 500.
        const auto left_ms = static_cast<unsigned>(ceil<milliseconds>(left).count());
        tick(left_ms);
        if (stop.wait_for(std::min(left_ms, 1000U)))
            return;
    }
}

DeviceHooks::DeviceHooks(std::size_t device, Reporter& reporter, SettleFn settle, const StopRequest& stop,
                         const StopRequest* taken_out)
    : device_(device), reporter_(reporter), settle_(std::move(settle)), stop_(stop), taken_out_(taken_out)
{
}

DownloadRoles DeviceHooks::roles(const ImageDigest* checked)
{
    // The lambdas capture `this`, so this object must outlive the roles it returns.
    DownloadRoles roles{*this, StopToken([this] { return stop_.requested() || removed_; }),
                        [this](const event::Settle& s) { wait(s); }};
    if (checked)
        roles.image = {ImageCheck::Given, *checked, image_changed_text};
    return roles;
}

void DeviceHooks::notify(const DownloadEvent& event)
{
    std::visit(OnEvent{
                   [this](const event::Started& e) {
                       layout_ = e.layout;
                       reporter_.started(device_, e.layout);
                   },
                   [this](const event::Settle& e) { settle_wait_ = e.index + 1; },
                   [this](const event::Message& e) { message(e.text); },
                   [this](const event::Completed&) { reporter_.completed(device_); },
                   [this](const event::Finished& e) { outcome_ = e.outcome; },
                   [this](const event::UnitWritten& e) {
                       if (reporter_.trace().on)
                           reporter_.written(device_, e.unit);
                   },
                   [this](const event::UnitAccepted& e) { reporter_.accepted(device_, e.unit); },
                   [this](const event::ReplyRead& e) {
                       if (reporter_.trace().on)
                           reporter_.reply_read(device_, e.frame, e.delivered, e.failed);
                   },
                   // The reporter draws its progress from the units accepted.
                   [](const auto&) {},
               },
               event);
}

void DeviceHooks::wait(const event::Settle& wait)
{
    bool first = true;
    // `taken_out_` is requested on every stop as well, so waiting on it alone covers both cases.
    settle_(wait.ms, taken_out_ ? *taken_out_ : stop_, [&](unsigned left_ms) {
        reporter_.settling(device_, wait.index, wait.count, left_ms, first);
        first = false;
    });
    // An ordinary stop also requests `taken_out_`; it counts as a removal only while `stop_` is
    // not requested.
    if (taken_out_ && taken_out_->requested() && !stop_.requested())
        removed_ = true;
}

void DeviceHooks::message(const std::string& text)
{
    // The line break goes before each message but the first, so the text never ends in one.
    messages_ += (messages_.empty() ? "" : "\n") + text;
    reporter_.message(device_, text);
}

}  // namespace tovan::cli
