// The command line's side of the station engine and of the one-device
// download: every StationEvent as the reporter's call that shows it, so that
// send and station print what they always printed, in every output. Called
// from every device's thread and the stop's at once; each call takes the
// reporter's mutex and writes under it, so an output that blocks (a full
// pipe) holds up every device at its next event.
#pragma once
#include "cli/reporter.h"
#include "station/station_events.h"

namespace tovan::cli {

class ReporterObserver : public station::StationObserver {
public:
    explicit ReporterObserver(Reporter& reporter) : reporter_(reporter) {}

    void notify(const station::StationEvent& event) override;

private:
    void progress(std::size_t device, const DownloadEvent& event);

    Reporter& reporter_;
};

}  // namespace tovan::cli
