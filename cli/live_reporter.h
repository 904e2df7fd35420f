// A live terminal: the plain output's lines scroll above one progress line a
// device, redrawn in place, in place of the plain lines for accepted blocks,
// settling waits and devices' ends.
#pragma once
#include "cli/plain_reporter.h"

namespace tovan::cli {

class LiveReporter final : public PlainReporter {
public:
    using PlainReporter::PlainReporter;

private:
    void on_accepted(const DeviceView&, const Unit&) override { redraw(); }
    void on_settling(const DeviceView&, bool) override { redraw(); }
    void on_finished(const DeviceView&, const DeviceResult&) override { redraw(); }
    // Writes above the live lines.
    void log(std::FILE* stream, const std::string& text) override;

    void redraw();
    void erase_live();
    void draw_live();

    bool live_drawn_ = false;
};

}  // namespace tovan::cli
