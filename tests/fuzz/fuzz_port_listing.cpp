// The port listing over a fake sysfs, /dev and /proc tree that the input
// builds, one entry a line:
//   d<path>            a folder
//   f<path>=<text>     a file
//   l<path>><target>   a symbolic link; a target beginning with "/" is
//                      taken from the tree's top, as the fake /dev is
// Paths are relative to the top ("sys/class/tty/ttyUSB0/device"); nothing
// may point out of the tree, and names hold no control characters, as the
// kernel's never do. Every port listed must be a tty with
// hardware behind it, its attributes single trimmed lines, its by-id links
// real links to it, its holders in pid order.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "finding.h"
#include "platform/port_listing.h"
#include "scratch_dir.h"

using namespace tovan;
namespace fs = std::filesystem;

namespace {

// A path below the top, or nothing when it would leave the tree.
bool inside(const fs::path& relative)
{
    const fs::path normal = relative.lexically_normal();
    return !normal.empty() && normal.is_relative() && *normal.begin() != ".." && normal != ".";
}

bool has_control(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

void build_entry(const fs::path& top, std::string_view line)
{
    if (line.empty())
        return;
    const char kind = line[0];
    line.remove_prefix(1);
    const std::size_t split = kind == 'f' ? line.find('=') : kind == 'l' ? line.find('>') : std::string_view::npos;
    const fs::path relative(std::string(line.substr(0, split)));
    if (!inside(relative) || has_control(relative.native()))
        return;
    const fs::path path = top / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (kind == 'd') {
        fs::create_directories(path, ec);
    } else if (kind == 'f' && split != std::string_view::npos) {
        std::ofstream(path, std::ios::binary) << line.substr(split + 1);
    } else if (kind == 'l' && split != std::string_view::npos) {
        std::string target(line.substr(split + 1));
        if (has_control(target))
            return;
        if (!target.empty() && target[0] == '/') {
            if (!inside(fs::path(target.substr(1))))
                return;
            target = (top / target.substr(1)).string();
        } else if (target.empty() || !inside(relative.parent_path() / target)) {
            return;
        }
        fs::create_symlink(target, path, ec);
    }
}

bool single_trimmed_line(const std::string& text)
{
    return text.find('\n') == std::string::npos &&
           (text.empty() || !std::isspace(static_cast<unsigned char>(text.back())));
}

bool no_upper_case(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path top = fuzz::scratch().path() / "tree";
    std::error_code ec;
    fs::remove_all(top, ec);
    for (const char* root : {"sys/class/tty", "dev/serial/by-id", "proc"})
        fs::create_directories(top / root, ec);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t nl = input.find('\n');
        build_entry(top, input.substr(0, nl));
        input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
    }

    const DiscoveryRoots roots{(top / "sys").string(), (top / "dev").string(), (top / "proc").string()};
    const std::vector<PortInfo> ports = discover_ports(roots);
    std::set<std::string> names;
    for (const PortInfo& port : ports) {
        FUZZ_CHECK(names.insert(port.name).second);
        FUZZ_CHECK(fs::exists(top / "sys" / "class" / "tty" / port.name / "device", ec));
        FUZZ_CHECK(port.driver != "serial8250");
        FUZZ_CHECK(port.device_path == (top / "dev" / port.name).string());
        for (const std::string* text : {&port.vendor_id, &port.product_id, &port.manufacturer, &port.product,
                                        &port.serial})
            FUZZ_CHECK(single_trimmed_line(*text));
        FUZZ_CHECK(no_upper_case(port.vendor_id) && no_upper_case(port.product_id));
        FUZZ_CHECK(std::is_sorted(port.by_id.begin(), port.by_id.end()));
        for (const std::string& link : port.by_id) {
            FUZZ_CHECK(fs::path(link).parent_path() == top / "dev" / "serial" / "by-id");
            FUZZ_CHECK(fs::read_symlink(link, ec).filename() == port.name);
        }
        for (std::size_t i = 0; i < port.holders.size(); ++i) {
            FUZZ_CHECK(single_trimmed_line(port.holders[i].command));
            FUZZ_CHECK(i == 0 || port.holders[i - 1].pid < port.holders[i].pid);
        }
        FUZZ_CHECK(describe_port(port).find('\n') == std::string::npos);
    }
    return 0;
}
