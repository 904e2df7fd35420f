#include "platform/port_access.h"

namespace tovan {

// A COM port has no group to join: the hint says what it can without one.
PortAccess port_access(const std::string&)
{
    return {};
}

}  // namespace tovan
