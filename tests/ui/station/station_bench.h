// The devices the station scenarios plug in and take out, on every backend:
// on POSIX simulated devices on pseudo-terminals in a fake device tree; on
// Windows tovan-sim behind COM ports of Wine's prefix, linked by
// scripts/test-windows, that a plug enters in the system's serial-port map
// and an unplug takes out of it. What a device does is fixed by its number,
// each plugged by one scenario only (a device's fault fires once):
//   0  paced at 9600 baud, so its block is seen on the wire
//   1  a plain device
//   2  refuses block 1 with code 2 (CRC)
//   3  a plain device
//   4  paced at 460800 baud, so a close comes while a block is on the wire
//   5  a plain device
//   6  a plain device, held by another program as it appears (POSIX only)
//   7, 10, 11, 14  plain devices
//   12  refuses block 1 with code 2; 13 refuses it with code 5
//   15  paced at 4800 baud
//   16, 17  watched by name, never plugged in
//   18  paced at 460800 baud, stopped mid-way and restarted
//   19  a plain device
//   20, 21  plain devices, plugged after the window opened
//   22  a plain device past the last tile, never flashed
//   23  a plain device, stopped by the session's end
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace tovan::test {

class StationBench {
public:
    StationBench();
    ~StationBench();
    StationBench(const StationBench&) = delete;
    StationBench& operator=(const StationBench&) = delete;

    // False where the bench has no devices (the Windows tests run without
    // scripts/test-windows).
    bool ready() const;
    void plug(unsigned n);
    // Plugs device n with its port held by process `pid` named `command`, as
    // a modem manager probing a new port holds it; release_holder() lets it
    // go. False where the bench cannot hold a port: Wine shares COM ports.
    bool plug_held(unsigned n, int pid, const std::string& command);
    void release_holder(int pid);
    void unplug(unsigned n);
    // Device n's port as the station names it, and as its tile shows it.
    std::string port(unsigned n) const;
    std::string tile_name(unsigned n) const;
    // Device n as the window's port list shows it, with its USB identity
    // where the platform knows it.
    std::string list_entry(unsigned n) const;
    // Patterns that match every device's port, for the pattern field.
    std::string patterns() const;
    DiscoveryRoots roots() const;
    // The last whole image device n received since it was plugged in; empty
    // when none.
    std::vector<std::uint8_t> last_image(unsigned n) const;
    // The downloads that began on device n since it was plugged in.
    unsigned downloads(unsigned n) const;
    // The bytes of the units device n received in its last download, as its
    // simulator tells them.
    std::uint64_t bytes_received(unsigned n) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovan::test
