// The port listing on Windows: the COM names from the registry's serial-port
// map, with what the device setup API knows of each port's device.
#include "platform/port_listing.h"

#include <algorithm>

#include <windows.h>
#include <initguid.h>
#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include "platform/natural_order.h"
#include "platform/port_name.h"
#include "platform/usb_instance_id.h"
#include "platform/windows_text.h"

namespace tovan {
namespace {

// A registry string as read, up to its first terminator.
std::wstring terminated(const wchar_t* text, std::size_t max_chars)
{
    return std::wstring(text, std::find(text, text + max_chars, L'\0'));
}

PortInfo& port_named(std::vector<PortInfo>& ports, const std::string& name)
{
    for (PortInfo& port : ports)
        if (port.name == name)
            return port;
    PortInfo port;
    port.name = name;
    port.device_path = name;
    port.holders_known = false;
    ports.push_back(port);
    return ports.back();
}

// The map key's value count and last write time: any change to it changes one.
struct MapStamp {
    DWORD values = 0;
    FILETIME written{};

    bool operator==(const MapStamp& other) const
    {
        return values == other.values && ::CompareFileTime(&written, &other.written) == 0;
    }
};

// One pass over the map's values: the COM names it holds, with the key's
// stamp and largest sizes taken before the pass. -1 when the key cannot be
// queried.
int read_map(HKEY key, std::vector<std::string>& names, MapStamp& stamp)
{
    names.clear();
    DWORD name_max = 0, data_max = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &stamp.values, &name_max,
                           &data_max, nullptr, &stamp.written) != ERROR_SUCCESS)
        return -1;
    std::wstring name(name_max + 1, L'\0');
    std::wstring data(data_max / sizeof(wchar_t) + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD name_chars = static_cast<DWORD>(name.size());
        DWORD data_bytes = data_max;
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key, i, name.data(), &name_chars, nullptr, &type,
                                               reinterpret_cast<BYTE*>(data.data()), &data_bytes);
        if (status != ERROR_SUCCESS)
            break;  // ERROR_NO_MORE_ITEMS, or a value that grew since the sizes were taken
        if (type != REG_SZ)
            continue;
        const std::string com = utf8_from_wide(terminated(data.data(), data_bytes / sizeof(wchar_t)));
        if (com_number(com) != 0)
            names.push_back(com);
    }
    return 0;
}

// HARDWARE\DEVICEMAP\SERIALCOMM: each value a device ("\Device\Serial0") and
// its COM name. The map holds the ports whose driver has started them, that
// is the ports that can be opened now, with or without a device the setup API
// knows; drivers add and remove values as adapters come and go.
// An enumeration that a change overtakes can skip a value or stop short, and
// a station would take a port missed so for a device taken out and send its
// image again when it shows up on the next look. So a pass counts only when
// the key's stamp is the same after it as before; a map changing through
// every attempt is taken as last read.
void add_mapped_ports(std::vector<PortInfo>& ports)
{
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;  // no serial port has ever been present
    constexpr int kAttempts = 5;
    std::vector<std::string> names;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        MapStamp before, after;
        if (read_map(key, names, before) != 0)
            break;
        if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &after.values, nullptr,
                               nullptr, nullptr, &after.written) == ERROR_SUCCESS &&
            after == before)
            break;
    }
    ::RegCloseKey(key);
    for (const std::string& com : names)
        port_named(ports, com);
}

std::wstring device_property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                             sizeof text - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return L"";
    return terminated(text, std::size(text));
}

// The COM name in the device's own key, e.g. "COM7"; "LPT1" for a printer
// port, which shares the class.
std::string port_name_of(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE)
        return "";
    wchar_t text[64] = {};
    DWORD type = 0, bytes = sizeof text - sizeof(wchar_t);
    const bool read = ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    ::RegCloseKey(key);
    return read ? utf8_from_wide(terminated(text, bytes / sizeof(wchar_t))) : "";
}

std::string instance_id(DEVINST instance)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    return ::CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS
               ? utf8_from_wide(terminated(id, std::size(id)))
               : "";
}

// The USB identity from the port device's instance ID, or from its parent's
// where only that has the serial number: an interface of a composite device,
// or a port that a vendor's bus driver creates on the USB device.
void read_usb_identity(DEVINST device, PortInfo& port)
{
    UsbInstanceId id;
    const bool own = parse_usb_instance_id(instance_id(device), id) == 0;
    DEVINST parent = 0;
    UsbInstanceId parent_id;
    if ((!own || id.serial.empty()) && ::CM_Get_Parent(&parent, device, 0) == CR_SUCCESS &&
        parse_usb_instance_id(instance_id(parent), parent_id) == 0)
        id = parent_id;
    else if (!own)
        return;
    port.vendor_id = id.vendor_id;
    port.product_id = id.product_id;
    port.serial = id.serial;
}

// Whether the device's driver has started it. A device is present before
// that while its driver is being installed the first time it is plugged in,
// and stays present while disabled or failing; its port cannot be opened
// then, and a station that took it for a device to send to would record a
// failure and wait for a device that never comes out.
bool started(DEVINST device)
{
    ULONG status = 0, problem = 0;
    return ::CM_Get_DevNode_Status(&status, &problem, device, 0) == CR_SUCCESS && (status & DN_STARTED) != 0;
}

// Every started device of the Ports class with a COM name: its friendly name,
// driver service and USB identity. A port the map lacks is listed all the same.
void add_device_details(std::vector<PortInfo>& ports)
{
    const HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const std::string name = port_name_of(set, device);
        if (com_number(name) == 0 || !started(device.DevInst))
            continue;
        PortInfo& port = port_named(ports, name);
        port.product = utf8_from_wide(device_property(set, device, SPDRP_FRIENDLYNAME));
        port.driver = utf8_from_wide(device_property(set, device, SPDRP_SERVICE));
        read_usb_identity(device.DevInst, port);
    }
    ::SetupDiDestroyDeviceInfoList(set);
}

}  // namespace

bool port_listing_supported() { return true; }

std::vector<PortInfo> list_ports(const DiscoveryRoots&)
{
    std::vector<PortInfo> ports;
    add_mapped_ports(ports);
    add_device_details(ports);
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo& a, const PortInfo& b) { return natural_less(a.name, b.name); });
    return ports;
}

// Windows has no per-process descriptor table to read (no /proc): which
// program holds a port is not found, and every port is listed as free.
std::vector<PortHolder> find_holders(const DiscoveryRoots&, const std::string&) { return {}; }

std::vector<PortHolder> holders_remaining(const DiscoveryRoots&, const std::string&, const std::vector<PortHolder>&)
{
    return {};
}

}  // namespace tovan
