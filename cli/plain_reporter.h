// Plain lines, for output that is no terminal: a line for every accepted
// block, settling wait and device's end, then the summary table.
#pragma once
#include "cli/text_reporter.h"

namespace tovan::cli {

class PlainReporter : public TextReporter {
public:
    using TextReporter::TextReporter;

protected:
    void on_started(const DeviceView& view) override;
    void on_accepted(const DeviceView& view, const Unit& unit) override;
    void on_settling(const DeviceView& view, bool first) override;
    void on_completed(const DeviceView& view) override;
    void on_finished(const DeviceView& view, const DeviceResult& result) override;
    void on_summary(const std::vector<DeviceResult>& results, int exit_status) override;
    void on_plugged(const DeviceView& view, const PortInfo& identity) override;
    void on_remove(const DeviceView& view) override;
    void on_removed(const DeviceView& view) override;
    void on_tally() override;
    void on_station_end(int exit_status) override;
};

}  // namespace tovan::cli
