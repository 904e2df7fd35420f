// A live terminal: the plain output's lines scroll above one progress line a
// device, redrawn in place, in place of the plain lines for accepted blocks,
// settling waits and devices' ends. A station adds its tally below them.
// The view fits the terminal (cli/live_layout.h) and is drawn again when the
// terminal's size changes.
#pragma once
#include "cli/plain_reporter.h"
#include "platform/terminal_resize.h"

namespace tovan::cli {

class LiveReporter final : public PlainReporter {
public:
    LiveReporter(std::FILE* out, std::FILE* err, TraceOptions trace, std::function<double()> clock);

private:
    void show(const station::StationEvent& event) override;
    void on_resized() override { redraw(); }
    // Writes above the live lines.
    void log(std::FILE* stream, const std::string& text) override;

    void redraw();
    void erase_live();
    void draw_live();

    std::vector<unsigned> drawn_widths_;  // of the lines drawn below the scrolling lines
    // Last, so that it goes first: no redraw comes once the view's state is gone.
    ResizeWatch resize_watch_;
};

}  // namespace tovan::cli
