// --json: one JSON object a line for every event, then the summary.
#pragma once
#include "cli/reporter.h"
#include "text/json_line.h"

namespace tovan::cli {

class JsonReporter final : public Reporter {
public:
    using Reporter::Reporter;

private:
    void on_refused(int exit_status, const std::string& message) override;
    void on_notice(const station::event::Notice& notice) override;
    void on_stopping() override;
    void on_port_busy(const DeviceView& view, const std::string& text) override;
    void on_started(const DeviceView& view) override;
    void on_accepted(const DeviceView& view, const Unit& unit) override;
    void on_settling(const DeviceView& view, bool first) override;
    void on_completed(const DeviceView&) override {}
    void on_written(const DeviceView& view, const Unit& unit) override;
    void on_read(const DeviceView& view, const std::uint8_t* frame, std::size_t delivered, bool failed) override;
    void on_finished(const DeviceView& view, const DeviceResult& result) override;
    void on_summary(const std::vector<DeviceResult>& results, int exit_status) override;
    void on_plugged(const DeviceView& view, const PortInfo& identity) override;
    void on_removed(const DeviceView& view) override;
    void on_station_end(int exit_status) override;

    // The start of the event `name`'s line about one device: the event, the port, the time.
    JsonLine event(const char* name, const DeviceView& view) const;
    void emit(const JsonLine& line);
};

}  // namespace tovan::cli
