// The pieces of a send's output that more than one output shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/reporter.h"
#include "transfer/download.h"

namespace tovan::cli {

// "PORT: ", before every line about one device; the port name escaped.
std::string label(const DeviceView& view);
// Each line of `text` with `prefix` before it.
std::string prefixed(const std::string& prefix, const std::string& text);
// Two hex digits a byte, `gap` between them.
std::string hex_bytes(const std::uint8_t* data, std::size_t size, const char* gap);
const char* unit_kind_name(UnitKind kind);
// The first and the last four bytes of a unit in hex, `gap` between bytes.
std::string first_bytes(const Unit& unit, const char* gap);
std::string last_bytes(const Unit& unit, const char* gap);
// The CRC that ends every sector of a block on the wire, as written (low byte
// first on the wire, shown as a 16-bit number); none for the start frame.
std::vector<unsigned> sector_crcs(const Unit& unit);
std::string crc_hex(unsigned crc);
// Minutes and seconds: "1:05".
std::string seconds_text(double seconds);
// "tally: 3 completed, 1 failed, 118.2 devices/hour".
std::string tally_text(const Tally& tally);
// "log head: record 42, sha256 <hex>", a line.
std::string log_head_text(const station::LogHead& head);
// " usb:0403:6001:A10K3X" for a USB adapter, escaped; empty for any other port.
std::string usb_identity(const PortInfo& port);
// "93% 65792/70274 bytes", with the rate and the time to go once bytes went.
std::string progress_text(const DeviceView& view, double now);

}  // namespace tovan::cli
