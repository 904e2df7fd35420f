// The device's end of the line: bytes in and out over a non-blocking
// descriptor, whatever kind of terminal holds it. A pseudo-terminal of the
// simulator's own and an existing tty each say how the line is opened, held
// and let go.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/stop_source.h"

namespace tovan::sim {

// How waiting on the line ended. Short: a unit ended early; Quiet: the host
// sent nothing for its time-out.
enum class Step { Done, Short, Stopped, Closed, Quiet };

class DeviceLine {
public:
    DeviceLine() = default;
    virtual ~DeviceLine() = default;
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // Opens the line for serving. 0 or -1 with errno.
    [[nodiscard]] virtual int open() = 0;
    bool is_open() const { return fd() >= 0; }
    // The path the host opens (or, for an existing tty, the path served on).
    virtual const std::string& path() const = 0;

    // One non-blocking read(2).
    ssize_t read(std::uint8_t* data, std::size_t size);
    // Waits up to `timeout_ms` (-1: without limit) for bytes: Done when some
    // may be there, Quiet after the time, Stopped, or Closed.
    Step wait_readable(int timeout_ms, const StopSource& stop) const;
    // Writes all `n` bytes, waiting while the line is full: Done, Stopped or Closed.
    Step write(const std::uint8_t* data, std::size_t n, const StopSource& stop);
    // Discards whatever the host has sent that is still unread.
    void drain();
    // Every byte taken off the line so far, read or discarded; safe from other threads.
    std::uint64_t bytes_taken() const { return taken_; }

    // Lets go of whatever the device side holds to keep the line up, so that
    // from then on the host closing the line reads as a hang-up.
    virtual void release_hold() {}
    // Closes the line at once, as a device that drops off the port.
    virtual void hang_up() = 0;
    // Waits until the host can no longer miss a reply: Done, Quiet after
    // `timeout_ms` (-1: without limit), or Stopped.
    virtual Step wait_for_release(int timeout_ms, const StopSource& stop) = 0;

protected:
    // The descriptor the device reads and writes; -1 while closed.
    virtual int fd() const = 0;

private:
    std::atomic<std::uint64_t> taken_{0};
};

}  // namespace tovan::sim
