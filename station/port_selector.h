// Naming a port by its USB identity: usb:VID:PID, usb:VID:PID:SERIAL or
// serial:SERIAL, and turning the --port and --all-matching arguments into
// device paths.
#pragma once
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/port_listing.h"
#include "platform/resolved_port.h"

namespace tovan::station {

struct PortSelector {
    std::string vendor_id;   // lower-case hex; empty for serial:SERIAL
    std::string product_id;
    std::string serial;      // empty: any
};

// True when `text` is meant as a selector (it starts with "usb:" or "serial:").
bool looks_like_selector(const std::string& text);

// 0, or -1 when `text` is no well-formed selector.
[[nodiscard]] int parse_selector(const std::string& text, PortSelector& selector);
// The selector as a user writes it, which parse_selector() reads back.
std::string selector_text(const PortSelector& selector);

bool selector_matches(const PortSelector& selector, const PortInfo& port);

// The entry of `listing` for the device at `port`'s path, however it is
// named; a bare entry with only the name when none is.
PortInfo listed_port(const ResolvedPort& port, const std::vector<PortInfo>& listing);

// One --port or --all-matching argument, in the order given.
struct PortRequest {
    std::string text;
    bool all_matching = false;
};

// The ports to send to, in request order. A plain port name passes as it
// stands; a selector must match exactly one device (--all-matching: at least
// one). On -1, `failure` says why and lists the candidates.
[[nodiscard]] int resolve_ports(const std::vector<PortRequest>& requests, const DiscoveryRoots& roots,
                                std::vector<std::string>& ports, Failure& failure);

// -1, with `failure` naming the port, when two of `ports` name one device (by
// its canonical path or its device number); else 0.
[[nodiscard]] int refuse_named_twice(const std::vector<std::string>& ports, Failure& failure);

}  // namespace tovan::station
