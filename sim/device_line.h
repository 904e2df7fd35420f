// The device's end of a pseudo-terminal: the master, the device's own slave
// descriptor that keeps the line up and raw until the host is there, and an
// optional symlink to the slave.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/stop_signal.h"

namespace tovan::sim {

// How waiting on the line ended. Short: a unit ended early; Quiet: the host
// sent nothing for its time-out.
enum class Step { Done, Short, Stopped, Closed, Quiet };

class DeviceLine {
public:
    DeviceLine() = default;
    ~DeviceLine();
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // Creates the pseudo-terminal, raw and non-blocking, and the link at
    // `link_path` if set: a stale symlink there is replaced, anything else
    // fails with EEXIST. 0 or -1 with errno.
    int open(const std::string& link_path);
    bool is_open() const { return master_ >= 0; }
    const std::string& slave_path() const { return slave_path_; }

    // One non-blocking read(2) on the master.
    ssize_t read(std::uint8_t* data, std::size_t size);
    // Waits up to `timeout_ms` (-1: without limit) for bytes: Done when some
    // may be there, Quiet after the time, Stopped, or Closed.
    Step wait_readable(int timeout_ms, const StopSignal& stop) const;
    // Writes all `n` bytes, waiting while the line is full: Done, Stopped or Closed.
    Step write(const std::uint8_t* data, std::size_t n, const StopSignal& stop);
    // Discards whatever the host has sent that is still unread.
    void drain();
    // Every byte taken off the line so far, read or discarded; safe from other threads.
    std::uint64_t bytes_taken() const { return taken_; }

    // Closes the device's own slave descriptor: from then on the host
    // closing the line reads as a hang-up.
    void release_slave();
    // Closes the line at once, as a device that drops off the port.
    void hang_up();
    // Waits until the host has closed the line (Done), for at most
    // `timeout_ms` (-1: without limit; Quiet after it), or a stop.
    Step wait_for_release(int timeout_ms, const StopSignal& stop);
    // Hangs up and removes the link, unless something else has replaced it.
    void close();

private:
    int make_link();

    std::string slave_path_;
    std::string link_path_;  // set once the link is made
    int master_ = -1;
    int slave_ = -1;
    std::atomic<std::uint64_t> taken_{0};
};

}  // namespace tovan::sim
