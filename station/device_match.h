// What a station matches its ports with (tovan-cli's --match): a selector (usb:VID:PID[:SERIAL],
// serial:SERIAL) or a pattern of device paths with * and ? ("/dev/ttyUSB*";
// "COM*" on Windows, matched against the port's name).
#pragma once
#include <string>

#include "platform/port_listing.h"
#include "station/port_selector.h"

namespace tovan::station {

struct DeviceMatch {
    std::string pattern;    // empty for a selector
    PortSelector selector;
};

// 0, or -1 when `text` looks like a selector but is not a well-formed one.
[[nodiscard]] int parse_match(const std::string& text, DeviceMatch& match);

bool device_matches(const DeviceMatch& match, const PortInfo& port);
// The match as a user writes it: the pattern, or the selector.
std::string match_text(const DeviceMatch& match);

// `text` matched whole against `pattern`: * any run of characters, ? one.
bool glob_matches(const std::string& pattern, const std::string& text);

}  // namespace tovan::station
