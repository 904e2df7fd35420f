/*
 * Draws one download's progress from a count of steps. started() keeps the layout and sets the
 * count to zero, so it has to come before step() and settle(), which both draw through
 * show_progress(). On an interactive terminal the drawn line stays open, and line_open_ remembers
 * that until progress_done() or a message ends it.
 */
#include "cli/terminal_hooks.h"

#include <chrono>
#include <string>
#include <thread>

#include "res/texts.h"

namespace tovan::cli {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

TerminalHooks::TerminalHooks(std::FILE* out, std::FILE* err, bool interactive)
    : out_(out), err_(err), interactive_(interactive)
{
}

void TerminalHooks::started(const ImageLayout& layout)
{
    layout_ = layout;
    steps_ = 0;
    std::fprintf(out_, "sending %u bytes: %u data block(s) and a tail block of %u bytes\n",
                 layout.length, layout.blocks, layout.tail_wire_size());
    show_progress("start frame");
}

void TerminalHooks::show_progress(const char* what)
{
    const unsigned bound = layout_.progress_bound();
    // Whole-number arithmetic, rounded down: 5 steps of a bound of 20 fill 7 of 30 places and show
    // 25%. Testing for the bound first caps the bar at full and keeps a bound of 0 out of the
    // division.
    const unsigned filled = steps_ >= bound ? kBarWidth : steps_ * kBarWidth / bound;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    if (interactive_) {
        // The return to the line's start redraws in place; padding the text to 28 characters wipes
        // what a longer one left behind.
        std::fprintf(out_, "\r[%s] %3u%% %-28s", bar.c_str(),
                     steps_ >= bound ? 100U : steps_ * 100U / bound, what);
        line_open_ = true;
    } else {
        std::fprintf(out_, "[%s] %3u%% %s\n", bar.c_str(),
                     steps_ >= bound ? 100U : steps_ * 100U / bound, what);
    }
    std::fflush(out_);
}

void TerminalHooks::step()
{
    ++steps_;
    // With 10 blocks, steps 1 to 10 name their block and step 11 the tail; later steps are counted
    // but draw nothing.
    if (steps_ <= layout_.blocks) {
        const std::string what = "block " + std::to_string(steps_) + "/" +
                                 std::to_string(layout_.blocks);
        show_progress(what.c_str());
    } else if (steps_ == layout_.blocks + 1) {
        show_progress("tail block");
    }
}

void TerminalHooks::settle(unsigned index, unsigned count, unsigned ms)
{
    // The device writes its flash now: count the wait down second by second
    // on a terminal; one line a wait otherwise.
    using namespace std::chrono;
    // Waiting for a fixed moment keeps the time spent drawing from adding up. Seconds are rounded
    // up, so 2500 ms counts 3, 2, 1; a wait of 0 prints nothing.
    const auto until = steady_clock::now() + milliseconds(ms);
    bool first = true;
    for (auto left = until - steady_clock::now(); left > steady_clock::duration::zero();
         left = until - steady_clock::now()) {
        if (interactive_ || first) {
            const std::string what = "settling " + std::to_string(index + 1) + "/" +
                                     std::to_string(count) + ": " +
                                     std::to_string(ceil<seconds>(left).count()) + " s";
            show_progress(what.c_str());
            first = false;
        }
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, seconds(1)));
    }
}

void TerminalHooks::progress_done()
{
    if (line_open_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        line_open_ = false;
    }
}

void TerminalHooks::message(const std::string& text)
{
    if (line_open_)
        progress_done();
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
}

void TerminalHooks::completed()
{
    std::fprintf(out_, "%s\n%s\n", text::kCompletionCaption, text::kCompletionText);
    std::fflush(out_);
}

void TerminalHooks::finished(const DownloadOutcome&) {}

}  // namespace tovan::cli
