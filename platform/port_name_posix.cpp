/*
 * Maps a port name to a path; only the /dev rule asks the file system, so its answer can change
 * between calls.
 */
#include "platform/port_name.h"

#include <sys/stat.h>

namespace tovan {

std::string device_path_for(const std::string& port_name)
{
    if (const unsigned n = com_number(port_name))
        return "/dev/ttyS" + std::to_string(n - 1);
    struct stat st {};
    if (!port_name.empty() && port_name.find('/') == std::string::npos &&
        ::stat(("/dev/" + port_name).c_str(), &st) == 0)
        return "/dev/" + port_name;
    return port_name;
}

}  // namespace tovan
