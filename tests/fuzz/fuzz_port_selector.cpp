// Selectors and the --port arguments they stand among: the input is a list
// of NUL-separated arguments, one beginning with "+" being --all-matching.
// The first is also parsed alone: a well-formed selector must write out and
// parse back to itself and match a port with its identity. Resolving the
// list where no ports exist must pass plain names through in order, refuse
// every selector, and refuse a name given twice.
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "finding.h"
#include "nul_fields.h"
#include "scratch_dir.h"
#include "station/port_selector.h"

using namespace tovan;
using namespace tovan::station;

namespace {

bool is_lower_hex_id(const std::string& id)
{
    if (id.size() != 4)
        return false;
    for (const char c : id)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f'))
            return false;
    return true;
}

void check_selector(const std::string& text)
{
    PortSelector selector;
    if (parse_selector(text, selector) != 0)
        return;
    FUZZ_CHECK(looks_like_selector(text));
    if (selector.vendor_id.empty())
        FUZZ_CHECK(selector.product_id.empty() && !selector.serial.empty());
    else
        FUZZ_CHECK(is_lower_hex_id(selector.vendor_id) && is_lower_hex_id(selector.product_id));

    PortSelector again;
    FUZZ_CHECK(parse_selector(selector_text(selector), again) == 0);
    FUZZ_CHECK(again.vendor_id == selector.vendor_id && again.product_id == selector.product_id &&
               again.serial == selector.serial);

    PortInfo port;
    port.vendor_id = selector.vendor_id.empty() ? "0403" : selector.vendor_id;
    port.product_id = selector.vendor_id.empty() ? "6001" : selector.product_id;
    port.serial = selector.serial;
    FUZZ_CHECK(selector_matches(selector, port));
    port.serial += "x";
    FUZZ_CHECK(selector_matches(selector, port) == selector.serial.empty());
    port.vendor_id.clear();  // no USB device: nothing matches it
    FUZZ_CHECK(!selector_matches(selector, port));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<PortRequest> requests;
    for (std::string& field : fuzz::nul_fields(data, size)) {
        const bool all = !field.empty() && field[0] == '+';
        requests.push_back({all ? field.substr(1) : field, all});
    }
    check_selector(requests.front().text);

    const std::string nowhere = (fuzz::scratch().path() / "none").string();
    std::vector<std::string> ports;
    Failure failure;
    const int resolved = resolve_ports(requests, {nowhere, nowhere, nowhere}, ports, failure);
    bool any_selector = false;
    std::set<std::string> texts;
    bool repeated = false;
    for (const PortRequest& request : requests) {
        any_selector = any_selector || request.all_matching || looks_like_selector(request.text);
        repeated = repeated || !texts.insert(request.text).second;
    }
    if (any_selector || repeated)
        FUZZ_CHECK(resolved == -1);
    if (resolved != 0) {
        FUZZ_CHECK(!failure.message.empty());
        return 0;
    }
    FUZZ_CHECK(ports.size() == requests.size());
    for (std::size_t i = 0; i < ports.size(); ++i)
        FUZZ_CHECK(ports[i] == requests[i].text);
    return 0;
}
