// The download's progress and messages on a terminal: a bar that redraws in
// place on a terminal, plain lines otherwise; messages on stderr.
#pragma once
#include <cstdio>

#include "transfer/download.h"

namespace tovan::cli {

class TerminalHooks : public DownloadHooks {
public:
    TerminalHooks(std::FILE* out, std::FILE* err, bool interactive);

    void started(const ImageLayout& layout) override;
    void step() override;
    void settle(unsigned index, unsigned count, unsigned ms) override;
    void progress_done() override;
    void message(const std::string& text) override;
    void completed() override;
    void finished(const DownloadOutcome& outcome) override;

private:
    void show_progress(const char* what);

    std::FILE* out_;
    std::FILE* err_;
    bool interactive_;
    bool line_open_ = false;  // a progress line awaits its line break
    ImageLayout layout_;
    unsigned steps_ = 0;
};

}  // namespace tovan::cli
