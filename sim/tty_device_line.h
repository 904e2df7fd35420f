// The device's end on an existing terminal (a USB gadget's serial port, one
// end of a null-modem pair, a second adapter on a cable): opened for
// exclusive use, raw 115200 8N1 without flow control, as tovan-cli opens its
// port, and put back as it was found when closed. A terminal whose driver
// keeps its own speed (a USB gadget's port) is served at that speed.
#pragma once
#include <cstdint>
#include <string>

#include "platform/serial_line.h"
#include "sim/device_line.h"

namespace tovan::sim {

class TtyDeviceLine final : public DeviceLine {
public:
    explicit TtyDeviceLine(std::string path) : path_(std::move(path)) {}

    [[nodiscard]] int open() override;
    const std::string& path() const override { return path_; }

    // Closes the terminal, putting it back as the open found it.
    void hang_up() override;
    // Waits until every reply has left the line. A real line may never hang
    // up, so that is what lets a single download end; a hang-up ends the
    // wait too.
    Step wait_for_release(int timeout_ms, const StopSource& stop) override;

private:
    int fd() const override { return static_cast<int>(serial_.native_handle()); }
    [[nodiscard]] int read_waits_for_a_byte();
    // After a refused speed: true when the driver still has the speed the
    // open found, so the refusal is that of a port with no line speed.
    bool keeps_its_own_speed(const LineSettings& asked);
    // Closes what the open got to; -1 with errno set to `code`.
    [[nodiscard]] int fail(int code);

    const std::string path_;
    SerialLine serial_;
    std::uint32_t found_speed_ = 0;
};

}  // namespace tovan::sim
