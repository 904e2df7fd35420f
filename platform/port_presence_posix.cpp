#include "platform/port_presence.h"

#include <sys/stat.h>
#if __has_include(<sys/sysmacros.h>)
#include <sys/sysmacros.h>  // major(), minor() on Linux
#endif

#include <filesystem>

namespace tovan {
namespace {

std::string numbers(const struct stat& st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_rdev);
}

}  // namespace

PortIdentity identity_at(const std::string& device_path, const std::vector<PortInfo>&)
{
    // The node the path leads to, not a link on the way: udev may make a
    // link anew for the same device.
    struct stat device {};
    if (::stat(device_path.c_str(), &device) != 0)
        return {};
    return {true, numbers(device)};
}

std::string device_key(const std::string& device_path)
{
    struct stat st {};
    if (::stat(device_path.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
        return "device " + std::to_string(st.st_rdev);
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(device_path, ec);
    return ec ? device_path : canonical.string();
}

bool known_not_terminal(const std::string& device_path, const DiscoveryRoots& roots)
{
    struct stat st {};
    if (::stat(device_path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Linux names each registered character device's class in sysfs; a
    // pseudo-terminal's slave has no entry there.
    const std::string entry = roots.sysfs + "/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                              std::to_string(minor(st.st_rdev)) + "/subsystem";
    std::error_code ec;
    const std::filesystem::path subsystem = std::filesystem::read_symlink(entry, ec);
    return !ec && subsystem.filename() != "tty";
}

std::string listing_mark(const DiscoveryRoots& roots)
{
    // What the folder is, never when it was looked at: an entry made or
    // removed moves its change times, a folder made or removed its link count.
    struct stat st {};
    if (::stat(roots.dev.c_str(), &st) != 0)
        return {};
    const auto at = [](const timespec& t) { return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec); };
    return numbers(st) + ":" + std::to_string(st.st_nlink) + "@" + at(st.st_mtim) + "/" + at(st.st_ctim);
}

}  // namespace tovan
