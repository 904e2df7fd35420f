// The serial devices present on this machine, for the port list: USB and
// on-board adapters by their device path (the legacy ports are the COMn names).
#pragma once
#include <string>
#include <vector>

namespace tovan::ui {

// The serial devices in `dev_dir`, by full path, in natural order
// ("ttyUSB2" before "ttyUSB10").
std::vector<std::string> serial_devices_in(const std::string& dev_dir);

std::vector<std::string> present_serial_devices();

}  // namespace tovan::ui
