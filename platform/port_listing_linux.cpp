// The port listing on Linux: sysfs, /dev/serial/by-id and /proc.
#include "platform/port_listing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/natural_order.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

// The first line of a small attribute file, or "" when it cannot be read.
std::string read_attribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

std::string link_basename(const fs::path& link)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

fs::path resolved(const fs::path& path)
{
    std::error_code ec;
    fs::path out = fs::weakly_canonical(path, ec);
    return ec ? path : out;
}

// Fills the USB attributes from the nearest USB device above `device`.
void read_usb_identity(const fs::path& sysfs_root, const fs::path& device, PortInfo& port)
{
    const fs::path root = resolved(sysfs_root);
    for (fs::path dir = resolved(device); !dir.empty() && dir != root && dir != dir.parent_path();
         dir = dir.parent_path()) {
        std::error_code ec;
        if (!fs::exists(dir / "idVendor", ec))
            continue;
        port.vendor_id = read_attribute(dir / "idVendor");
        port.product_id = read_attribute(dir / "idProduct");
        port.manufacturer = read_attribute(dir / "manufacturer");
        port.product = read_attribute(dir / "product");
        port.serial = read_attribute(dir / "serial");
        std::transform(port.vendor_id.begin(), port.vendor_id.end(), port.vendor_id.begin(), ::tolower);
        std::transform(port.product_id.begin(), port.product_id.end(), port.product_id.begin(), ::tolower);
        return;
    }
}

// What a path leads to: one file, or one device however many nodes it has.
struct FileIdentity {
    struct stat st {};

    bool read(const fs::path& path) { return ::stat(path.c_str(), &st) == 0; }
    bool same_as(const FileIdentity& other) const
    {
        if (S_ISCHR(st.st_mode) && S_ISCHR(other.st.st_mode))
            return st.st_rdev == other.st.st_rdev;
        return st.st_dev == other.st.st_dev && st.st_ino == other.st.st_ino;
    }
};

// The number of the pseudo-terminal `device` is the slave of, or -1.
int pty_slave_index(const FileIdentity& device)
{
    constexpr unsigned kFirstSlaveMajor = 136, kSlaveMajors = 8;  // Linux's Unix 98 slaves
    if (!S_ISCHR(device.st.st_mode) || major(device.st.st_rdev) < kFirstSlaveMajor ||
        major(device.st.st_rdev) >= kFirstSlaveMajor + kSlaveMajors)
        return -1;
    return static_cast<int>((major(device.st.st_rdev) - kFirstSlaveMajor) * 256 + minor(device.st.st_rdev));
}

// Whether descriptor `fd` of the process in `proc_dir`, open on `open`, is
// the master of pseudo-terminal `index`: its fdinfo names the terminal.
bool is_master_of(const fs::path& proc_dir, const fs::path& fd, const FileIdentity& open, int index)
{
    if (index < 0 || !S_ISCHR(open.st.st_mode) || open.st.st_rdev != makedev(5, 2))
        return false;
    std::ifstream info(proc_dir / "fdinfo" / fd.filename());
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("tty-index:", 0) == 0)
            return std::atoi(line.c_str() + 10) == index;
    }
    return false;
}

// Whether the process in `proc_dir` has `device` open as another user of the
// line. A process holding the master of the pseudo-terminal that `device` is
// plays the device itself (a simulator, a bridge), and is no such user. Each
// descriptor's link is followed by stat to the file it has open: no path is
// resolved, which on a machine with thousands of descriptors would take
// seconds.
bool has_open(const fs::path& proc_dir, const FileIdentity& device)
{
    const int index = pty_slave_index(device);
    bool open_on_device = false;
    std::error_code ec;
    for (fs::directory_iterator fd(proc_dir / "fd", ec), end; !ec && fd != end; fd.increment(ec)) {
        FileIdentity open;
        if (!open.read(fd->path()))
            continue;
        if (is_master_of(proc_dir, fd->path(), open, index))
            return false;
        if (open.same_as(device)) {
            if (index < 0)
                return true;  // only a pseudo-terminal has a master to look for
            open_on_device = true;
        }
    }
    return open_on_device;
}

void add_by_id_links(const DiscoveryRoots& roots, std::vector<PortInfo>& ports)
{
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(roots.dev) / "serial" / "by-id", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string target = link_basename(it->path());
        for (PortInfo& port : ports)
            if (port.name == target)
                port.by_id.push_back(it->path().string());
    }
    for (PortInfo& port : ports)
        std::sort(port.by_id.begin(), port.by_id.end());
}

}  // namespace

bool port_listing_supported() { return true; }

std::vector<PortInfo> list_ports(const DiscoveryRoots& roots)
{
    std::vector<PortInfo> ports;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(roots.sysfs) / "class" / "tty", ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path device = it->path() / "device";
        std::error_code exists_ec;
        if (!fs::exists(device, exists_ec))
            continue;  // a virtual terminal, a pseudo-terminal: no hardware
        PortInfo port;
        port.name = it->path().filename().string();
        port.driver = link_basename(device / "driver");
        if (port.driver == "serial8250")
            continue;  // a placeholder port with no UART behind it
        port.device_path = (fs::path(roots.dev) / port.name).string();
        read_usb_identity(roots.sysfs, device, port);
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo& a, const PortInfo& b) { return natural_less(a.name, b.name); });
    add_by_id_links(roots, ports);
    return ports;
}

std::vector<PortHolder> find_holders(const DiscoveryRoots& roots, const std::string& device_path)
{
    std::vector<PortHolder> holders;
    FileIdentity device;
    if (!device.read(device_path))
        return holders;
    std::error_code ec;
    for (fs::directory_iterator proc(roots.proc, ec), end; !ec && proc != end; proc.increment(ec)) {
        // Only folders named by a pid that fits an int are processes.
        const std::string name = proc->path().filename().string();
        int pid = 0;
        const auto [last, parse_ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (name.empty() || name[0] == '-' || parse_ec != std::errc() || last != name.data() + name.size())
            continue;
        if (has_open(proc->path(), device))
            holders.push_back({pid, read_attribute(proc->path() / "comm")});
    }
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::vector<PortHolder> holders_remaining(const DiscoveryRoots& roots, const std::string& device_path,
                                          const std::vector<PortHolder>& holders)
{
    std::vector<PortHolder> remaining;
    FileIdentity device;
    if (!device.read(device_path))
        return remaining;
    for (const PortHolder& holder : holders) {
        if (has_open(fs::path(roots.proc) / std::to_string(holder.pid), device))
            remaining.push_back(holder);
    }
    return remaining;
}

}  // namespace tovan
