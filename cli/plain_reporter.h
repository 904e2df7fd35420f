// Plain lines, for output that is no terminal: a line for every accepted
// block, settling wait and device's end, then a send's summary table or a
// station's tally.
#pragma once
#include "cli/text_reporter.h"

namespace tovan::cli {

class PlainReporter : public TextReporter {
public:
    using TextReporter::TextReporter;

protected:
    void show(const station::StationEvent& event) override;

private:
    void progress(const DeviceView& view, const DownloadEvent& event);
};

}  // namespace tovan::cli
