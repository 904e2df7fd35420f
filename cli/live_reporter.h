// A live terminal: the plain output's lines scroll above one progress line a
// device, redrawn in place, in place of the plain lines for accepted blocks,
// settling waits and devices' ends. A station adds its tally below them.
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
    void on_remove(const DeviceView&) override { redraw(); }
    void on_removed(const DeviceView&) override { redraw(); }
    void on_tally() override { redraw(); }
    // Writes above the live lines.
    void log(std::FILE* stream, const std::string& text) override;

    void redraw();
    void erase_live();
    void draw_live();

    std::size_t live_lines_ = 0;  // drawn below the scrolling lines
};

}  // namespace tovan::cli
