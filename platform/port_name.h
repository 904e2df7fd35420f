// Port names as a user gives them. "COMn" names the n-th serial port on every
// platform; any other name is the platform's own.
#pragma once
#include <string>

namespace tovan {

// n for a name "COMn": "COM" in any case, then 1 to 4096 in decimal without a
// leading zero. 0 for any other name ("COM0", "COM01", "COM4097", "COM").
unsigned com_number(const std::string& port_name);

// The device path a port name stands for on this platform. POSIX: "COMn" is
// /dev/ttyS(n-1), a name without a slash that exists under /dev is that
// device, anything else a path as written. Windows: "COMn" is \\.\COMn,
// anything else as written.
std::string device_path_for(const std::string& port_name);

}  // namespace tovan
