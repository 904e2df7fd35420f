#include "station_bench.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <windows.h>

#include "platform/windows_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace tovan::test {

namespace {

// Where Windows lists its serial ports, and where Wine's mount manager puts
// the ports of its table.
constexpr wchar_t kSerialMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::wstring map_entry(unsigned n) { return L"\\Device\\TovanStation" + std::to_wstring(n); }

}  // namespace

// TOVAN_TEST_STATION_DIR: the folder (a Windows path) where the simulator of
// device n, behind COM(40+n), saves its images as saved-n.bin and tells each
// unit it receives in sim-n.err.
struct StationBench::State {
    std::filesystem::path dir = wide_from_utf8(env("TOVAN_TEST_STATION_DIR"));
    std::map<unsigned, unsigned> downloads_before;  // at the last plug
    std::map<unsigned, std::filesystem::file_time_type> saved_at_plug;

    std::filesystem::path saved(unsigned n) const { return dir / ("saved-" + std::to_string(n) + ".bin"); }
    // Downloads the simulator has seen begin, since it started.
    unsigned downloads_seen(unsigned n) const
    {
        std::ifstream narration(dir / ("sim-" + std::to_string(n) + ".err"));
        unsigned count = 0;
        for (std::string line; std::getline(narration, line);)
            count += line.rfind("unit 0:", 0) == 0;
        return count;
    }
    std::filesystem::file_time_type saved_time(unsigned n) const
    {
        std::error_code ignored;
        return std::filesystem::last_write_time(saved(n), ignored);
    }
};

StationBench::StationBench() : state_(std::make_unique<State>()) {}
StationBench::~StationBench()
{
    for (const auto& [n, before] : state_->downloads_before)
        unplug(n);
}

bool StationBench::ready() const { return !state_->dir.empty(); }

void StationBench::plug(unsigned n)
{
    state_->downloads_before[n] = state_->downloads_seen(n);
    state_->saved_at_plug[n] = state_->saved_time(n);
    const std::wstring name = wide_from_utf8(port(n));
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kSerialMap, map_entry(n).c_str(), REG_SZ, name.c_str(),
                      static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
}

bool StationBench::plug_held(unsigned, int, const std::string&) { return false; }

void StationBench::release_holder(int) {}

void StationBench::unplug(unsigned n) { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSerialMap, map_entry(n).c_str()); }

std::string StationBench::port(unsigned n) const { return "COM" + std::to_string(40 + n); }

std::string StationBench::tile_name(unsigned n) const { return port(n); }

// Wine's ports have no USB device behind them.
std::string StationBench::list_entry(unsigned n) const { return port(n); }

std::string StationBench::patterns() const { return "COM4? COM5? COM6?"; }

DiscoveryRoots StationBench::roots() const { return {}; }

std::vector<std::uint8_t> StationBench::last_image(unsigned n) const
{
    // An image saved before this plug is another device's.
    if (state_->saved_time(n) == state_->saved_at_plug[n])
        return {};
    return file_bytes(state_->saved(n));
}

unsigned StationBench::downloads(unsigned n) const
{
    return state_->downloads_seen(n) - state_->downloads_before[n];
}

std::uint64_t StationBench::bytes_received(unsigned n) const
{
    // The narration tells each whole unit as "unit K: SIZE bytes, ...", a
    // download beginning with unit 0.
    std::ifstream narration(state_->dir / ("sim-" + std::to_string(n) + ".err"));
    std::uint64_t bytes = 0;
    for (std::string line; std::getline(narration, line);) {
        unsigned unit = 0;
        unsigned long size = 0;
        if (std::sscanf(line.c_str(), "unit %u: %lu bytes", &unit, &size) == 2)
            bytes = (unit == 0 ? 0 : bytes) + size;
    }
    return bytes;
}

}  // namespace tovan::test
