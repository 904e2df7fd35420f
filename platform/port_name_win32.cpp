#include "platform/port_name.h"

namespace tovan {

std::string device_path_for(const std::string& port_name)
{
    // The device namespace reaches every COM port, past COM9 too.
    if (com_number(port_name) != 0)
        return "\\\\.\\" + port_name;
    return port_name;
}

}  // namespace tovan
