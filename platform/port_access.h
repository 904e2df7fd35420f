// Who may open a port's device node, for the hint after an open was refused
// for want of permission.
#pragma once
#include <string>

namespace tovan {

struct PortAccess {
    bool known = false;  // false where the node cannot be asked (Windows, a node gone)
    std::string group;   // the group that may read and write the node, if one may
    std::string owner;   // the node's owner, the one left to open it when no group may
};

PortAccess port_access(const std::string& device_path);

}  // namespace tovan
