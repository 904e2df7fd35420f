/*
 * Lists a folder's serial devices by file name alone, without opening them. parse() splits a name
 * into a known prefix and a number, serial_devices_in() sorts on that pair and rebuilds the full
 * paths, and present_serial_devices() does so for /dev.
 */
#include "ui/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace tovan::ui {

namespace {

constexpr const char* kPrefixes[] = {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};

struct DeviceName {
    std::string prefix;
    unsigned long number = 0;
    std::string name;
};

bool parse(const std::string& name, DeviceName& device)
{
    for (const char* prefix : kPrefixes) {
        const std::string p(prefix);
        // The name must be longer than the prefix, so a bare "ttyUSB" is left out.
        if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0)
            continue;
        const std::string digits = name.substr(p.size());
        // Nine digits at most keep the value to 999,999,999, which stoul can hold even where
        // unsigned long has 32 bits.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        device = {p, std::stoul(digits), name};
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> serial_devices_in(const std::string& dev_dir)
{
    std::vector<DeviceName> found;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dev_dir, ec)) {
        DeviceName device;
        if (parse(entry.path().filename().string(), device))
            found.push_back(device);
    }
    std::sort(found.begin(), found.end(), [](const DeviceName& a, const DeviceName& b) {
        return std::tie(a.prefix, a.number) < std::tie(b.prefix, b.number);
    });
    std::vector<std::string> paths;
    for (const auto& device : found)
        paths.push_back((std::filesystem::path(dev_dir) / device.name).string());
    return paths;
}

std::vector<std::string> present_serial_devices() { return serial_devices_in("/dev"); }

}  // namespace tovan::ui
