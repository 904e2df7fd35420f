#include "platform/port_presence.h"

#include <sys/stat.h>

#include "platform/port_name.h"

namespace tovan {

bool port_present(const std::string& port, const std::vector<PortInfo>&)
{
    struct stat st {};
    return ::stat(device_path_for(port).c_str(), &st) == 0;
}

}  // namespace tovan
