// The USB identity read from Windows device instance IDs, the same on every platform.
#include "platform/usb_instance_id.h"

#include <gtest/gtest.h>

namespace {

TEST(UsbInstanceId, ReadsVendorProductAndOnlyARealSerialNumber)
{
    const struct {
        const char* id;
        int result;
        const char* vendor;
        const char* product;
        const char* serial;
    } cases[] = {
        {"USB\\VID_0403&PID_6001\\A10K3X", 0, "0403", "6001", "A10K3X"},
        {"usb\\vid_2E8A&pid_000A\\E66058388B4F2E2A", 0, "2e8a", "000a", "E66058388B4F2E2A"},
        // No serial number: Windows' own instance string is no serial.
        {"USB\\VID_1A86&PID_7523\\5&3753427A&0&1", 0, "1a86", "7523", ""},
        // An interface of a composite device.
        {"USB\\VID_2341&PID_0043&MI_00\\6&2C8A1B3&0&0000", 0, "2341", "0043", ""},
        {"USB\\VID_2341&PID_0043&MI_00\\X9", 0, "2341", "0043", ""},
        // A vendor's bus driver: the ids, but its instance part is no serial.
        {"FTDIBUS\\VID_0403+PID_6001+A10K3XA\\0000", 0, "0403", "6001", ""},
        {"ACPI\\PNP0501\\1", -1, "", "", ""},
        {"USB\\ROOT_HUB30\\4&1A2B3C&0&0", -1, "", "", ""},
        {"USB\\VID_403&PID_6001\\A1", -1, "", "", ""},
        {"USB\\VID_04G3&PID_6001\\A1", -1, "", "", ""},
        {"USB\\VID_0403\\A1", -1, "", "", ""},
        {"USB\\VID_0403&PID_6001", -1, "", "", ""},
        {"USB\\VID_0403&PID_6001\\A1\\B", -1, "", "", ""},
        {"", -1, "", "", ""},
    };
    for (const auto& c : cases) {
        tovan::UsbInstanceId id;
        id.serial = "stale";
        EXPECT_EQ(tovan::parse_usb_instance_id(c.id, id), c.result) << c.id;
        EXPECT_EQ(id.vendor_id, c.vendor) << c.id;
        EXPECT_EQ(id.product_id, c.product) << c.id;
        EXPECT_EQ(id.serial, c.serial) << c.id;
    }
}

}  // namespace
