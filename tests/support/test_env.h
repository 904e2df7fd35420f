// What scripts/test-windows sets up for the Windows tests: COM ports of the
// Wine prefix linked to pseudo-terminals on the Linux side.
#pragma once
#include <cstdlib>
#include <string>

#include <windows.h>

namespace tovan::test {

// The variable's value, or empty.
inline std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// TOVAN_TEST_NULL_MODEM: two COM ports joined to each other, "COM5 COM12".
// TOVAN_TEST_SIM_PORT: a COM port with tovan-sim --serve on the other end,
// and TOVAN_TEST_SIM_SAVE the Windows path of its --save file.
struct NullModem {
    std::string a, b;
};

inline NullModem null_modem()
{
    const std::string both = env("TOVAN_TEST_NULL_MODEM");
    const auto space = both.find(' ');
    if (space == std::string::npos)
        return {};
    return {both.substr(0, space), both.substr(space + 1)};
}

// Wine runs Windows programs on another kernel; a few driver behaviours
// (exclusive use of a serial port) exist only on real Windows.
inline bool under_wine()
{
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace tovan::test
