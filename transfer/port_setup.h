// Opening a port by name and putting the line into the one configuration the
// download runs on: 115200 baud, 8N1, no flow control, DTR and RTS raised.
#pragma once
#include <string>

#include "platform/serial_line.h"

namespace tovan {

enum class PortStep { None, Open, Timeouts, GetSettings, SetSettings };

struct PortFailure {
    PortStep step = PortStep::None;
    int code = 0;
    OpenFailure open_failure = OpenFailure::InvalidHandle;  // Open: how the platform's call failed
};

// The port's time-outs: 100 ms between bytes; 100 ms a byte plus 1 s a read
// (an 8-byte reply read ends within 1.8 s) and a write.
Timeouts port_timeouts();

// Opens the port at `device_path` (its resolved path) for exclusive use. On
// failure the line stays closed.
[[nodiscard]] int open_port(SerialLine& line, const std::string& device_path, PortFailure& failure);

// Purges the queues, then applies the time-outs and the line settings. On
// failure the line stays open but unconfigured.
[[nodiscard]] int configure_port(SerialLine& line, PortFailure& failure);

// The message for a failed step, with its code.
std::string port_failure_text(const PortFailure& failure);

}  // namespace tovan
