#include "platform/port_presence.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/port_name.h"

namespace tovan {
namespace {

// How long after a change of the device folder every look reads the listing.
constexpr time_t kSettlingSeconds = 2;

std::string numbers(const struct stat& st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_rdev);
}

}  // namespace

PortIdentity port_identity(const std::string& port, const std::vector<PortInfo>&)
{
    // The node the name leads to, not a link on the way: udev may make a
    // link anew for the same device.
    struct stat device {};
    if (::stat(device_path_for(port).c_str(), &device) != 0)
        return {};
    return {true, numbers(device)};
}

std::string device_key(const std::string& port)
{
    const std::string path = device_path_for(port);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
        return "device " + std::to_string(st.st_rdev);
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

std::string listing_mark(const DiscoveryRoots& roots)
{
    struct stat st {};
    if (::stat(roots.dev.c_str(), &st) != 0 || std::time(nullptr) - st.st_mtim.tv_sec < kSettlingSeconds)
        return {};
    return numbers(st) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace tovan
