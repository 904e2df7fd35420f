/*
 * Cuts a Windows device instance ID at its backslashes, then the middle part at '&' and '+', and
 * picks the ids out of the tokens. The result grows in a local and is copied out only when both
 * ids are there, so a failure leaves the caller's struct empty.
 */
#include "platform/usb_instance_id.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tovan {
namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::vector<std::string> split(const std::string& text, const std::string& separators)
{
    // One empty part to begin with: an empty text gives one part, not none.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (separators.find(c) != std::string::npos)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// "VID_0403" with prefix "VID_": "0403" in lower case, or "" when malformed.
std::string hex_id(const std::string& token, const std::string& prefix)
{
    // The size test comes first: "VID_" asks for exactly 8 characters, so the substr() calls
    // cannot start past the end.
    if (token.size() != prefix.size() + 4 || upper(token.substr(0, prefix.size())) != prefix)
        return "";
    std::string digits = token.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return "";
    std::transform(digits.begin(), digits.end(), digits.begin(), [](unsigned char c) { return std::tolower(c); });
    return digits;
}

}  // namespace

int parse_usb_instance_id(const std::string& id, UsbInstanceId& out)
{
    out = {};
    const std::vector<std::string> parts = split(id, "\\");
    if (parts.size() != 3)
        return -1;
    bool interface = false;
    UsbInstanceId found;
    for (const std::string& token : split(parts[1], "&+")) {
        const std::string vendor = hex_id(token, "VID_"), product = hex_id(token, "PID_");
        if (!vendor.empty())
            found.vendor_id = vendor;
        if (!product.empty())
            found.product_id = product;
        interface = interface || upper(token).rfind("MI_", 0) == 0;
    }
    if (found.vendor_id.empty() || found.product_id.empty())
        return -1;
    // The FTDIBUS form passes with both ids but no serial.
    if (upper(parts[0]) == "USB" && !interface && parts[2].find('&') == std::string::npos)
        found.serial = parts[2];
    out = found;
    return 0;
}

}  // namespace tovan
