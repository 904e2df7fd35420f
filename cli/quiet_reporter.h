// --quiet: nothing on stdout but the wire trace, when asked for.
#pragma once
#include "cli/text_reporter.h"

namespace tovan::cli {

class QuietReporter final : public TextReporter {
public:
    using TextReporter::TextReporter;

private:
    void on_started(const DeviceView&) override {}
    void on_accepted(const DeviceView&, const Unit&) override {}
    void on_settling(const DeviceView&, bool) override {}
    void on_completed(const DeviceView&) override {}
    void on_finished(const DeviceView&, const DeviceResult&) override {}
    void on_summary(const std::vector<DeviceResult>&, int) override {}
};

}  // namespace tovan::cli
