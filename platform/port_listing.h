// The serial devices present and the programs holding a port: on Linux from
// sysfs, /dev/serial/by-id and /proc/*/fd; on Windows from the registry's
// serial-port map and the device setup API, with no holders; elsewhere not
// supported yet.
// Nothing here opens a port, so a listing never toggles a modem line or
// disturbs a transfer.
#pragma once
#include <string>
#include <vector>

namespace tovan {

// Where discovery looks on Linux; tests point these at a fake tree. Windows
// asks the system instead and ignores them.
struct DiscoveryRoots {
    std::string sysfs = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
};

struct PortHolder {
    int pid = 0;
    std::string command;  // the holder's program name, when readable
};

struct PortInfo {
    std::string name;         // the system's name, e.g. "ttyUSB0", "COM7"
    std::string device_path;  // the device node under the /dev root; "COM7"
    std::string driver;       // e.g. "ftdi_sio", "cdc_acm", "serial"; "FTDIBUS"
    std::string vendor_id;    // USB only: four lower-case hex digits
    std::string product_id;
    std::string manufacturer;
    std::string product;      // on Windows the friendly name
    std::string serial;
    std::vector<std::string> by_id;  // /dev/serial/by-id links to it
    std::vector<PortHolder> holders;
    bool holders_known = true;  // false where the platform cannot tell who holds a port
};

// False where this platform has no port listing: nothing is ever found there.
bool port_listing_supported();

// Every serial device with hardware behind it, in natural name order. The
// placeholder ports of the 8250 driver that have no hardware are left out.
// On Windows, every COM port that can be opened now: in the serial-port map,
// or a started device of the Ports class. Who holds a port is not looked up:
// that reads every process's descriptors.
std::vector<PortInfo> list_ports(const DiscoveryRoots& roots);

// list_ports() with the holders of each port, for listings and error texts.
std::vector<PortInfo> discover_ports(const DiscoveryRoots& roots);

// The processes with `device_path` open. Only processes whose descriptors
// this user may read are seen (all of them as root); none on Windows.
std::vector<PortHolder> find_holders(const DiscoveryRoots& roots, const std::string& device_path);

// Those of `holders` that still have `device_path` open: a second look that
// reads only their descriptors.
std::vector<PortHolder> holders_remaining(const DiscoveryRoots& roots, const std::string& device_path,
                                          const std::vector<PortHolder>& holders);

// One line about a port for listings and error texts, e.g.
// "/dev/ttyUSB0 usb:0403:6001:A10K3X (FTDI FT232R USB UART)".
std::string describe_port(const PortInfo& port);

}  // namespace tovan
