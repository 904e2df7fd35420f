// The device's end of a pseudo-terminal of its own: the master, the device's
// own slave descriptor that keeps the line up and raw until the host is
// there, and an optional symlink to the slave.
#pragma once
#include <string>

#include "sim/device_line.h"

namespace tovan::sim {

class PtyDeviceLine final : public DeviceLine {
public:
    // `link_path`: where open() makes a symlink to the slave; empty for none.
    explicit PtyDeviceLine(std::string link_path) : link_path_(std::move(link_path)) {}
    ~PtyDeviceLine() override;

    // Creates the pseudo-terminal, raw and non-blocking, and the link if set:
    // a stale symlink there is replaced, anything else fails with EEXIST.
    [[nodiscard]] int open() override;
    // The slave's path.
    const std::string& path() const override { return slave_path_; }

    // Closes the device's own slave descriptor.
    void release_hold() override;
    void hang_up() override;
    // Waits until the host has closed the line.
    Step wait_for_release(int timeout_ms, const StopSource& stop) override;
    // Hangs up and removes the link, unless something else has replaced it.
    void close();

private:
    int fd() const override { return master_; }
    [[nodiscard]] int make_link();

    std::string slave_path_;
    const std::string link_path_;
    bool linked_ = false;
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace tovan::sim
