/*
 * Tells COM ports apart by number alone, so different spellings of one port compare equal.
 * Presence is judged from the caller's listing and is only as fresh as that.
 */
#include "platform/port_presence.h"

#include <algorithm>
#include <filesystem>

#include "platform/port_name.h"

namespace tovan {

PortIdentity identity_at(const std::string& device_path, const std::vector<PortInfo>& listing)
{
    const unsigned number = windows_com_number(device_path);
    // Zero is ruled out first: com_number() also gives 0 for a listed name it cannot parse, and
    // the two would match.
    const bool listed = number != 0 && std::any_of(listing.begin(), listing.end(), [number](const PortInfo& info) {
                            return com_number(info.name) == number;
                        });
    return listed ? PortIdentity{true, "COM" + std::to_string(number)} : PortIdentity{};
}

std::string device_key(const std::string& device_path)
{
    const unsigned number = windows_com_number(device_path);
    if (number != 0)
        return "COM" + std::to_string(number);
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(device_path, ec);
    // A path that cannot be made canonical serves as its own key.
    return ec ? device_path : canonical.string();
}

// The serial-port map is read at every look: it is what shows a port here.
bool known_not_terminal(const std::string&, const DiscoveryRoots&) { return false; }

std::string listing_mark(const DiscoveryRoots&) { return {}; }

}  // namespace tovan
