/*
 * Keeps start records by seq, drops each one that a later record names, and returns the rest.
 */
#include "station/log_pairing.h"

#include <algorithm>

namespace tovan::station {

void StartPairing::add(const LogLine& line)
{
    if (!line.record)
        return;
    const LogEntry& entry = *line.entry;
    if (entry.outcome == kStartedOutcome) {
        // An end names its start by seq, so a start without one could never be closed.
        if (entry.chained)
            open_[entry.seq] = {line.number, entry.seq, entry.start, entry.port, entry.image, entry.sha256};
        return;
    }
    if (entry.started)
        open_.erase(entry.started);
}

std::vector<OpenStart> StartPairing::unended() const
{
    std::vector<OpenStart> starts;
    for (const auto& [seq, start] : open_)
        starts.push_back(start);
    // The map runs by seq, which need not follow the order of the lines.
    std::sort(starts.begin(), starts.end(), [](const OpenStart& a, const OpenStart& b) { return a.line < b.line; });
    return starts;
}

}  // namespace tovan::station
