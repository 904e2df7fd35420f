/*
 * Prints the serial ports that discover_ports() finds, either as text or as one JSON object a
 * line. In text a port takes three lines, plus one for each of its by_id links, and what the
 * listing says of it goes through outside_text() first. A platform without a listing is told on
 * `err` before discovery is tried, so it cannot be mistaken for a machine with no devices; an
 * empty listing still returns kExitCompleted.
 */
#include "cli/ports_command.h"

#include "platform/console.h"
#include "res/texts.h"
#include "station/exit_codes.h"
#include "text/json_line.h"
#include "text/outside_text.h"

namespace tovan::cli {

using namespace station;
namespace {

// A field as the listing shows it: escaped, or "-" when there is none.
std::string or_dash(const std::string& text)
{
    return text.empty() ? "-" : outside_text(text);
}

std::string holders_json(const std::vector<PortHolder>& holders)
{
    return json_array(holders,
                      [](const PortHolder& h) { return JsonLine().add("pid", h.pid).add("command", h.command).text(); });
}

}  // namespace

int run_ports(const DiscoveryRoots& roots, bool json, std::FILE* out, std::FILE* err)
{
    if (!port_listing_supported()) {
        print_text(err, "%s\n", text::kCliListingUnsupported);
        return kExitUnsupported;
    }
    const std::vector<PortInfo> ports = discover_ports(roots);
    // The sentence is for text output only: in JSON an empty listing prints nothing, so a program
    // reading line by line meets no line that is not an object.
    if (!json && ports.empty())
        print_text(out, "%s\n", text::kCliNoDevices);
    for (const PortInfo& p : ports) {
        if (json) {
            // "held" has three values, and unknown comes first: null when the holders could not be
            // told, else false for an empty list and true otherwise.
            print_text(out, "%s\n",
                         JsonLine()
                             .add("port", p.device_path)
                             .add("driver", p.driver)
                             .add("vid", p.vendor_id)
                             .add("pid", p.product_id)
                             .add("manufacturer", p.manufacturer)
                             .add("product", p.product)
                             .add("serial", p.serial)
                             .add_json("by_id", json_array(p.by_id, json_string))
                             .add_json("held", !p.holders_known ? "null" : p.holders.empty() ? "false" : "true")
                             .add_json("holders", holders_json(p.holders))
                             .text()
                             .c_str());
            continue;
        }
        // "free" also marks that no holder has been added yet. Holders 12 (cat) and 15 without a
        // command give "held by pid 12 (cat)", then "held by pid 12 (cat), pid 15".
        std::string held = p.holders_known ? "free" : "holder unknown";
        for (const PortHolder& h : p.holders)
            held = (held == "free" ? "held by pid " : held + ", pid ") + std::to_string(h.pid) +
                   (h.command.empty() ? "" : " (" + outside_text(h.command) + ")");
        print_text(out, "%s\n  driver %s, usb %s:%s, manufacturer %s, product %s, serial %s\n  %s\n",
                     outside_text(p.device_path).c_str(), or_dash(p.driver).c_str(), or_dash(p.vendor_id).c_str(),
                     or_dash(p.product_id).c_str(), or_dash(p.manufacturer).c_str(), or_dash(p.product).c_str(),
                     or_dash(p.serial).c_str(), held.c_str());
        for (const std::string& link : p.by_id)
            print_text(out, "  %s\n", outside_text(link).c_str());
    }
    return kExitCompleted;
}

}  // namespace tovan::cli
