// Opening a port by name and putting the line into the one configuration the
// download runs on: 115200 baud, 8N1, no flow control, DTR and RTS raised.
#pragma once
#include <string>

#include "platform/failure.h"
#include "platform/serial_line.h"

namespace tovan {

// The port's time-outs: 100 ms between bytes; 100 ms a byte plus 1 s a read
// (an 8-byte reply read ends within 1.8 s) and a write.
Timeouts port_timeouts();

// Opens the port at `device_path` (its resolved path) for exclusive use. On
// failure the line stays closed.
[[nodiscard]] int open_port(SerialLine& line, const std::string& device_path, Failure& failure);

// A port's open that failed with `code`, in the words for how the platform's
// call failed.
Failure port_open_failure(int code, OpenFailure how);

// Purges the queues, then applies the time-outs and the line settings. On
// failure the line stays open but unconfigured.
[[nodiscard]] int configure_port(SerialLine& line, Failure& failure);

}  // namespace tovan
