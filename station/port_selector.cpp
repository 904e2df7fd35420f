/*
 * Parses port selectors, matches them against the ports found and collects device paths.
 * resolve_ports() takes the requests in order, passes plain names through and turns each selector
 * into one or more paths. The finished list then goes through refuse_named_twice(), which catches
 * a device reached both by name and by selector. Errors come back as -1 with the text in
 * `failure`, and the port list may then be partly filled.
 */
#include "station/port_selector.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/port_presence.h"
#include "platform/serial_line.h"
#include "res/texts.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

bool is_hex_id(const std::string& text)
{
    // The unsigned char matters: isxdigit() is undefined for negative values, which a plain char
    // may hold.
    return text.size() == 4 && std::all_of(text.begin(), text.end(),
                                           [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string candidates_text(const std::vector<const PortInfo*>& ports)
{
    std::string text = text::kCliCandidates;
    for (const PortInfo* port : ports)
        text += "\n  " + describe_port(*port);
    return text;
}

}  // namespace

bool looks_like_selector(const std::string& text)
{
    return text.rfind("usb:", 0) == 0 || text.rfind("serial:", 0) == 0;
}

// The ids are made lower case, as selector_matches() compares them exactly; the serial number
// keeps its case. For "usb:12AB:34CD:X:1" the colons are found at 4 and 9 of the rest, giving
// "12ab", "34cd" and the serial "X:1", since later colons belong to it. On -1 the selector may be
// partly filled.
int parse_selector(const std::string& text, PortSelector& selector)
{
    selector = {};
    if (text.rfind("serial:", 0) == 0) {
        selector.serial = text.substr(7);
        return selector.serial.empty() ? -1 : 0;
    }
    if (text.rfind("usb:", 0) != 0)
        return -1;
    const std::string rest = text.substr(4);
    const std::size_t c1 = rest.find(':');
    if (c1 == std::string::npos)
        return -1;
    const std::size_t c2 = rest.find(':', c1 + 1);
    selector.vendor_id = lower(rest.substr(0, c1));
    selector.product_id = lower(rest.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
    if (c2 != std::string::npos) {
        selector.serial = rest.substr(c2 + 1);
        // A colon with nothing after it is refused, because an empty serial would match any
        // device.
        if (selector.serial.empty())
            return -1;
    }
    return is_hex_id(selector.vendor_id) && is_hex_id(selector.product_id) ? 0 : -1;
}

std::string selector_text(const PortSelector& selector)
{
    if (selector.vendor_id.empty())
        return "serial:" + selector.serial;
    return "usb:" + selector.vendor_id + ":" + selector.product_id +
           (selector.serial.empty() ? "" : ":" + selector.serial);
}

bool selector_matches(const PortSelector& selector, const PortInfo& port)
{
    if (!selector.vendor_id.empty() &&
        (selector.vendor_id != port.vendor_id || selector.product_id != port.product_id))
        return false;
    if (!selector.serial.empty() && selector.serial != port.serial)
        return false;
    // A port without a vendor id matches no selector, not even one by serial number.
    return !port.vendor_id.empty();
}

PortInfo listed_port(const ResolvedPort& port, const std::vector<PortInfo>& listing)
{
    // Both sides are compared by device_key(), so that different names of one device meet.
    const std::string identity = device_key(port.path);
    for (const PortInfo& info : listing) {
        if (device_key(info.device_path) == identity)
            return info;
    }
    PortInfo bare;
    bare.name = port.name;
    return bare;
}

int resolve_ports(const std::vector<PortRequest>& requests, const DiscoveryRoots& roots,
                  std::vector<std::string>& ports, Failure& failure)
{
    ports.clear();
    std::vector<PortInfo> present;
    bool discovered = false;
    for (const PortRequest& request : requests) {
        // Under --all-matching a plain name is not passed through; it goes to the parser, which
        // refuses it.
        if (!request.all_matching && !looks_like_selector(request.text)) {
            ports.push_back(request.text);
            continue;
        }
        PortSelector selector;
        if (parse_selector(request.text, selector) != 0) {
            failure = failure_of(0, fill_text(text::kCliBadSelector, {request.text}));
            return -1;
        }
        // Discovery runs at most once, and only if a selector needs it, so all selectors are
        // matched against the same list.
        if (!discovered) {
            present = discover_ports(roots);
            discovered = true;
        }
        // These point into `present`, which must not change while they are in use.
        std::vector<const PortInfo*> matches, all;
        for (const PortInfo& port : present) {
            all.push_back(&port);
            if (selector_matches(selector, port))
                matches.push_back(&port);
        }
        if (matches.empty()) {
            // With no match the message offers every port found; with too many, below, only those
            // that matched.
            failure = failure_of(0, fill_text(text::kCliNoMatch, {request.text}) + "\n" +
                                        (all.empty() ? std::string(text::kCliNoDevices) : candidates_text(all)));
            return -1;
        }
        if (matches.size() > 1 && !request.all_matching) {
            failure = failure_of(0, fill_text(text::kCliManyMatches, {request.text, std::to_string(matches.size())}) +
                                        "\n" + candidates_text(matches));
            return -1;
        }
        for (const PortInfo* port : matches)
            ports.push_back(port->device_path);
    }
    // Overlapping --all-matching requests are refused here too, as both add the same device.
    return refuse_named_twice(ports, failure);
}

int refuse_named_twice(const std::vector<std::string>& ports, Failure& failure)
{
    std::set<std::string> seen;
    for (const std::string& port : ports) {
        if (!seen.insert(device_key(resolve_port(port).path)).second) {
            failure = failure_of(0, fill_text(text::kCliPortTwice, {port}));
            return -1;
        }
    }
    return 0;
}

}  // namespace tovan::station
