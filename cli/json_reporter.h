// --json: one JSON object a line for every event, then the summary.
#pragma once
#include "cli/reporter.h"
#include "text/json_line.h"

namespace tovan::cli {

class JsonReporter final : public Reporter {
public:
    using Reporter::Reporter;

private:
    void show(const station::StationEvent& event) override;
    void progress(const DeviceView& view, const DownloadEvent& event);
    void finished(const DeviceView& view, const DeviceResult& result);
    void ended(const station::event::Ended& ended);

    // The start of the event `name`'s line about one device: the event, the port, the time.
    JsonLine event(const char* name, const DeviceView& view) const;
    void emit(const JsonLine& line);
};

}  // namespace tovan::cli
