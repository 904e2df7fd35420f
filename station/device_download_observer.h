// One device's side of its download: forwards what the download shows to the
// station's observer as the slot's events, runs the settling waits as an
// injectable countdown, and feeds the download's stop from the stop request and
// the device taken out.
#pragma once
#include <cstddef>

#include "station/settle_countdown.h"
#include "station/station_events.h"
#include "station/stop_request.h"
#include "transfer/download.h"

namespace tovan::station {

class DeviceDownloadObserver : public DownloadObserver {
public:
    // `taken_out`, when given, is requested once the device is seen taken out
    // (and on every stop): the settling waits end then too, and the download
    // ends as interrupted, with removed_while_storing() set.
    DeviceDownloadObserver(std::size_t slot, StationObserver& observer, SettleCountdown settle,
                           const StopRequest& stop, const StopRequest* taken_out = nullptr);

    // The download's roles: this observer, the stop, the settling waits; the
    // bytes read are checked against `checked` when it is given.
    DownloadRoles roles(const ImageDigest* checked);

    void notify(const DownloadEvent& event) override;

    // The system's messages, in order, one per line.
    const std::string& messages() const { return messages_; }
    const ImageLayout& layout() const { return layout_; }
    // The settling wait begun last, counted from 1; 0 before the first.
    unsigned settle_wait() const { return settle_wait_; }
    // The device was taken out before its settling waits ended.
    bool removed_while_storing() const { return removed_; }

private:
    void wait(const tovan::event::Settle& wait);

    std::size_t slot_;
    StationObserver& observer_;
    SettleCountdown settle_;
    const StopRequest& stop_;
    const StopRequest* taken_out_;
    bool removed_ = false;
    ImageLayout layout_;
    unsigned settle_wait_ = 0;
    std::string messages_;
};

}  // namespace tovan::station
