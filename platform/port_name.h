// Port names as a user gives them. "COMn" names the n-th serial port on every
// platform; any other name is the platform's own.
#pragma once
#include <string>

namespace tovan {

// n for a name "COMn": "COM" in any case, then 1 to 4096 in decimal without a
// leading zero. 0 for any other name ("COM0", "COM01", "COM4097", "COM").
unsigned com_number(const std::string& port_name);
// n for a name that stands for COMn on Windows: "COMn" as com_number()
// takes it, or that name behind the device namespace's prefix "\\.\" or
// "\\?\" ("\\.\COM15", "\\?\com15"). 0 for any other name. The same
// device named two ways is one device.
unsigned windows_com_number(const std::string& port_name);

// The device path a port name stands for on this platform. POSIX: "COMn" is
// /dev/ttyS(n-1), a name without a slash that exists under /dev is that
// device, anything else a path as written. Windows: "COMn" is \\.\COMn,
// anything else as written. The programs take it through resolve_port()
// (resolved_port.h), once per port.
std::string device_path_for(const std::string& port_name);

}  // namespace tovan
