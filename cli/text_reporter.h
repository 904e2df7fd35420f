// What the outputs read by people share: the wire trace as text lines. On
// its own it is --quiet: nothing on stdout but the trace, when asked for.
#pragma once
#include "cli/reporter.h"

namespace tovan::cli {

class TextReporter : public Reporter {
public:
    using Reporter::Reporter;

protected:
    void show(const station::StationEvent& event) override;

private:
    // "PORT: SECONDS", the start of a trace line.
    std::string stamp(const DeviceView& view) const;
};

}  // namespace tovan::cli
