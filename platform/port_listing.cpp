// What every platform's port listing shares.
#include "platform/port_listing.h"

namespace tovan {

std::vector<PortInfo> discover_ports(const DiscoveryRoots& roots)
{
    std::vector<PortInfo> ports = list_ports(roots);
    // Holders are looked up by device path, so the listing has to come first.
    for (PortInfo& port : ports)
        port.holders = find_holders(roots, port.device_path);
    return ports;
}

std::string describe_port(const PortInfo& port)
{
    std::string text = port.device_path;
    // Without a vendor id, the product id and serial are left out too.
    if (!port.vendor_id.empty()) {
        text += " usb:" + port.vendor_id + ":" + port.product_id;
        if (!port.serial.empty())
            text += ":" + port.serial;
    }
    std::string what = port.manufacturer;
    if (!port.product.empty())
        what += (what.empty() ? "" : " ") + port.product;
    // The driver stands in only when manufacturer and product are both empty, as in "/dev/ttyS0
    // (serial)".
    if (what.empty())
        what = port.driver;
    if (!what.empty())
        text += " (" + what + ")";
    return text;
}

}  // namespace tovan
