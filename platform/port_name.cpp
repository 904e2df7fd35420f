/*
 * Parses COM port names by hand into their number, giving 0 for anything else; a device-namespace
 * prefix is stripped and the rest goes through the same parser.
 */
#include "platform/port_name.h"

namespace tovan {

namespace {
// Windows hands out COM numbers up to 4096.
constexpr unsigned kHighestCom = 4096;
}

unsigned com_number(const std::string& port_name)
{
    // Seven characters leave at most four digits, so n cannot pass 9999 or overflow before the
    // range check.
    if (port_name.size() < 4 || port_name.size() > 7 || (port_name[0] | 0x20) != 'c' ||
        (port_name[1] | 0x20) != 'o' || (port_name[2] | 0x20) != 'm' || port_name[3] == '0')
        return 0;
    unsigned n = 0;
    for (std::size_t i = 3; i < port_name.size(); ++i) {
        if (port_name[i] < '0' || port_name[i] > '9')
            return 0;
        n = n * 10 + static_cast<unsigned>(port_name[i] - '0');
    }
    return n <= kHighestCom ? n : 0;
}

unsigned windows_com_number(const std::string& port_name)
{
    if (port_name.size() > 4 && port_name[0] == '\\' && port_name[1] == '\\' &&
        (port_name[2] == '.' || port_name[2] == '?') && port_name[3] == '\\')
        return com_number(port_name.substr(4));
    return com_number(port_name);
}

}  // namespace tovan
