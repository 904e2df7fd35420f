/*
 * Builds the port texts from a port's fields: port_entry() wraps what usb_identity() joins, and an
 * empty vendor ID leaves the device path alone.
 */
#include "ui/station/port_words.h"

namespace tovan::station_ui {

std::string port_name(const std::string& port)
{
    // Takes either separator; "COM7" has none and comes back whole.
    const std::size_t slash = port.find_last_of("/\\");
    return slash == std::string::npos ? port : port.substr(slash + 1);
}

std::string usb_identity(const PortInfo& port)
{
    if (port.vendor_id.empty())
        return {};
    std::string identity = port.vendor_id + ":" + port.product_id;
    if (!port.serial.empty())
        identity += " " + port.serial;
    return identity;
}

std::string port_entry(const PortInfo& port)
{
    const std::string identity = usb_identity(port);
    return identity.empty() ? port.device_path : port.device_path + " (usb " + identity + ")";
}

}  // namespace tovan::station_ui
