// Port names as typed: "COMn" must be recognised exactly when the digits
// read back as themselves (no leading zero, no overflow) and n is 1 to 4096,
// and every name must map to a device path of the documented forms.
#include <charconv>
#include <cstdint>
#include <string>

#include "finding.h"
#include "platform/port_name.h"

using namespace tovan;

namespace {

unsigned reference_com_number(const std::string& name)
{
    if (name.size() < 4)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if ((name[i] | 0x20) != "com"[i])
            return 0;
    const std::string digits = name.substr(3);
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || std::to_string(n) != digits)
        return 0;
    return n >= 1 && n <= 4096 ? n : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const unsigned n = com_number(name);
    FUZZ_CHECK(n == reference_com_number(name));
    if (name.find('\0') != std::string::npos)
        return 0;  // no way to type it; a path cannot hold it
    const std::string path = device_path_for(name);
    if (n != 0)
        FUZZ_CHECK(path == "/dev/ttyS" + std::to_string(n - 1));
    else if (name.empty() || name.find('/') != std::string::npos)
        FUZZ_CHECK(path == name);
    else
        FUZZ_CHECK(path == name || path == "/dev/" + name);
    return 0;
}
