// What the outputs read by people share: the wire trace as text lines.
#pragma once
#include "cli/reporter.h"

namespace tovan::cli {

class TextReporter : public Reporter {
protected:
    using Reporter::Reporter;

    void on_written(const DeviceView& view, const Unit& unit) override;
    void on_read(const DeviceView& view, const std::uint8_t* frame, std::size_t delivered, bool failed) override;

private:
    // "PORT: SECONDS", the start of a trace line.
    std::string stamp(const DeviceView& view) const;
};

}  // namespace tovan::cli
