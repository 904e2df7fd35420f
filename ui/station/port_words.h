// How the station window names a port: by its name alone on a tile, with its
// USB identity beside it, and in the port list as `tovan-cli ports` names it.
#pragma once
#include <string>

#include "platform/port_listing.h"

namespace tovan::station_ui {

// A port by its name, without the folder of a path ("ttyUSB0", "COM7").
std::string port_name(const std::string& port);

// "0403:6001 SN11": the vendor and product IDs and, where known, the serial
// number; empty for a port with no USB device behind it.
std::string usb_identity(const PortInfo& port);

// A port as the port list shows it: its path and, where known, its USB
// identity in parentheses, which the ports field leaves out when it is read.
std::string port_entry(const PortInfo& port);

}  // namespace tovan::station_ui
