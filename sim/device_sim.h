// The device side of the download protocol on a pseudo-terminal: checks every
// length and CRC, answers each unit with a reply frame, and fails on demand.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/download_record.h"
#include "sim/fault.h"

namespace tovan::sim {

struct SimConfig {
    std::map<unsigned, Fault> faults;   // by unit; each fires once, in the first download reaching it
    unsigned baud = 0;                  // 0: unpaced; else ten bits a byte at this rate
    bool keep_serving = false;          // false: exit after one download ends
    std::string save_path;              // where a completed image is saved, if set (written
                                        // to save_path + ".part", renamed on completion)
    bool keep_image = false;            // keep each completed image in memory, for last_image()
    std::string link_path;              // a symlink to the slave, if set
    std::string port_path;              // an existing tty to serve on instead of a
                                        // pseudo-terminal of its own, if set
    unsigned idle_ms = 500;             // a gap this long inside a unit ends it (short unit)
    unsigned host_timeout_ms = 0;       // one download: the host silent this long ends it (0: no limit)
};

class DeviceSim {
public:
    explicit DeviceSim(SimConfig config);
    ~DeviceSim();
    DeviceSim(const DeviceSim&) = delete;
    DeviceSim& operator=(const DeviceSim&) = delete;

    // Creates the pseudo-terminal (and the link), or opens the port. 0 or -1
    // with errno; EEXIST when something other than a symlink is at the link's
    // path.
    [[nodiscard]] int open();
    // The slave's path, for the host to open; with a port, the port's path.
    const std::string& slave_path() const;
    // Serves downloads until one ends (or, when keep_serving, until stop()).
    // Returns 0 when the last download completed, else 1. Serving one
    // download, it also ends when the host closes the line after sending its
    // first byte, or stays silent for host_timeout_ms.
    [[nodiscard]] int run();
    // Makes run() return soon; safe from another thread.
    void stop();
    // Every download seen so far, oldest first.
    std::vector<DownloadRecord> records() const;
    // The image bytes of the last completed download when keep_image is set;
    // else empty (a saved image is streamed to its file instead).
    std::vector<std::uint8_t> last_image() const;
    // Every byte received from the host so far, for a watcher to see a unit
    // begin to arrive; safe from other threads.
    std::uint64_t bytes_received() const;

private:
    struct State;
    std::unique_ptr<State> state_;

    // Used by tovan-sim's console (sim/main.cpp) only, through the friend below.
    void narrate_units(bool on);      // one line per unit on stderr
    // 0 once the host has closed the line, -1 on stop() or after host_timeout_ms.
    [[nodiscard]] int wait_for_host_release();
    friend class SimConsole;
};

}  // namespace tovan::sim
