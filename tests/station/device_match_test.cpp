// What a station's --match takes: selectors, and path patterns with * and ?.
#include <gtest/gtest.h>

#include "station/device_match.h"

namespace tovan::station {
namespace {

// A pattern has to cover the whole text, so "COM1" does not match "COM10", and ? does not stretch
// over the two digits of "ttyUSB12". A * may take nothing or a run: in "/dev/tty*0" it takes
// "USB1", and "*" matches the empty text.
TEST(DeviceMatchTest, PathPatterns)
{
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"/dev/ttyUSB*", "/dev/ttyUSB0", true},
        {"/dev/ttyUSB*", "/dev/ttyUSB12", true},
        {"/dev/ttyUSB*", "/dev/ttyACM0", false},
        {"/dev/ttyUSB?", "/dev/ttyUSB12", false},
        {"/dev/tty*0", "/dev/ttyUSB10", true},
        {"*", "", true},
        {"a*b*c", "abxbc", true},
        {"a*b*c", "abxbd", false},
        {"COM1", "COM10", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(DeviceMatchTest, SelectorsAndPatternsAgainstAListedPort)
{
    PortInfo usb;
    usb.name = "ttyUSB3";
    usb.device_path = "/dev/ttyUSB3";
    usb.vendor_id = "0403";
    usb.product_id = "6001";
    usb.serial = "A1";
    // Its vendor, product and serial stay unset, so the usb: and serial: selectors must pass it
    // by; only patterns reach it, "/dev/tty*" through the path and "ttyS?" through the bare name.
    PortInfo builtin;
    builtin.name = "ttyS0";
    builtin.device_path = "/dev/ttyS0";
    const struct {
        const char* text;
        bool usb, builtin;
    } cases[] = {
        {"usb:0403:6001", true, false},
        {"usb:0403:6001:B2", false, false},
        {"serial:A1", true, false},
        {"/dev/tty*", true, true},
        {"ttyS?", false, true},
    };
    for (const auto& c : cases) {
        DeviceMatch match;
        // A text that fails to parse ends the test here, before a match that was not filled in is
        // compared.
        ASSERT_EQ(parse_match(c.text, match), 0) << c.text;
        EXPECT_EQ(device_matches(match, usb), c.usb) << c.text;
        EXPECT_EQ(device_matches(match, builtin), c.builtin) << c.text;
    }
    DeviceMatch match;
    // The vendor id has five digits, one more than "0403" above, and is refused at parsing rather
    // than cut short.
    EXPECT_EQ(parse_match("usb:04030:6001", match), -1);
}

}  // namespace
}  // namespace tovan::station
