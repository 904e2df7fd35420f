// The one rule for "COMn" names, the same on every platform.
#include "platform/port_name.h"

#include <gtest/gtest.h>

namespace {

TEST(PortName, ComNumberIsOneTo4096WithoutALeadingZeroInAnyCase)
{
    const struct {
        const char* name;
        unsigned number;
    } cases[] = {
        {"COM1", 1},       {"com3", 3},        {"CoM12", 12},     {"COM255", 255},   {"COM256", 256},
        {"COM300", 300},   {"COM4096", 4096},  {"com4096", 4096}, {"COM4097", 0},    {"COM9999", 0},
        {"COM10000", 0},   {"COM0300", 0},     {"COM0", 0},       {"COM01", 0},      {"COM007", 0},
        {"COM", 0},        {"COM1x", 0},       {"COM 1", 0},      {"XCOM1", 0},      {"COM-1", 0},
        {"COM99999999999", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovan::com_number(c.name), c.number) << c.name;
}

// The names Windows takes for one COM port, each its number; a prefix other
// than the device namespace's, or a bad number behind it, names none.
TEST(PortName, WindowsComNumberTakesTheDeviceNamespacePrefixes)
{
    const struct {
        const char* name;
        unsigned number;
    } cases[] = {
        {"COM15", 15},        {"com15", 15},         {R"(\\.\COM15)", 15}, {R"(\\.\com15)", 15},
        {R"(\\?\COM15)", 15}, {R"(\\?\CoM4096)", 4096}, {R"(\\.\COM0)", 0},  {R"(\\.\COM015)", 0},
        {R"(\\.\)", 0},      {R"(\\.COM15)", 0},   {R"(\\x\COM15)", 0},
        {R"(\\.\\\.\COM15)", 0}, {R"(\\.\COM15\)", 0},  {R"(.\COM15)", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovan::windows_com_number(c.name), c.number) << c.name;
}

}  // namespace
