#include "station/device_download_observer.h"

#include "res/texts.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

std::string image_changed_text(const Sha256Digest& read, const Sha256Digest& checked)
{
    return fill_text(text::kCliImageChanged, {sha256_hex(read), sha256_hex(checked)});
}

}  // namespace

DeviceDownloadObserver::DeviceDownloadObserver(std::size_t slot, StationObserver& observer,
                                               SettleCountdown settle, const StopRequest& stop,
                                               const StopRequest* taken_out)
    : slot_(slot), observer_(observer), settle_(std::move(settle)), stop_(stop), taken_out_(taken_out)
{
}

DownloadRoles DeviceDownloadObserver::roles(const ImageDigest* checked)
{
    // The run's stop by its status, which is set before the stop's notice
    // ends the settling waits: a wait cut short is never taken as waited out.
    DownloadRoles roles{*this,
                        StopToken([this] { return stop_.exit_status() != kExitCompleted || removed_; }),
                        [this](const tovan::event::Settle& s) { wait(s); }};
    if (checked)
        roles.image = {ImageCheck::Given, *checked, image_changed_text};
    return roles;
}

void DeviceDownloadObserver::notify(const DownloadEvent& event)
{
    namespace download = tovan::event;
    std::visit(OnEvent{
                   [this](const download::Started& e) { layout_ = e.layout; },
                   [this](const download::Settle& e) { settle_wait_ = e.index + 1; },
                   [this](const download::Message& e) {
                       messages_ += (messages_.empty() ? "" : "\n") + e.text;
                   },
                   [](const auto&) {},
               },
               event);
    observer_.notify(event::Progress{slot_, event});
}

void DeviceDownloadObserver::wait(const tovan::event::Settle& wait)
{
    bool first = true;
    settle_(wait.ms, taken_out_ ? *taken_out_ : stop_, [&](unsigned left_ms) {
        observer_.notify(event::Settling{slot_, wait.index, wait.count, left_ms, first});
        first = false;
    });
    // The run's stop carries its status before it is seen as requested (its
    // notice, which ends these waits, is told first): a wait it ended is no
    // device taken out.
    if (taken_out_ && taken_out_->requested() && stop_.exit_status() == kExitCompleted)
        removed_ = true;
}

}  // namespace tovan::station
