// The serial line to the device: one narrow interface, one implementation file
// per platform. Every operation returns 0 or -1; after -1, last_error() holds
// the platform's own code (errno on POSIX, GetLastError on Windows).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tovan {

// The port's time-outs record, in milliseconds. A read ends when `count` bytes
// have arrived, when more than read_interval passes between two bytes (timed
// from the first byte on), or when read_total_multiplier * count +
// read_total_constant has passed; a time-out is no failure. A zero interval,
// or zero multiplier and constant, switches that limit off.
struct Timeouts {
    std::uint32_t read_interval = 0;
    std::uint32_t read_total_multiplier = 0;
    std::uint32_t read_total_constant = 0;
    std::uint32_t write_total_multiplier = 0;
    std::uint32_t write_total_constant = 0;
};

// The line-settings record: the fields the port setup sets. Windows also
// switches off the driver's fields that change bytes (XON/XOFF, null
// stripping, error replacement, abort on error, DSR sensitivity); everything
// else stays as the driver reported it.
struct LineSettings {
    std::uint32_t baud_rate = 0;
    std::uint8_t byte_size = 8;
    std::uint8_t parity = 0;      // 0 none, 1 odd, 2 even
    std::uint8_t stop_bits = 0;   // 0 one, 2 two
    bool binary = true;
    bool parity_check = false;
    bool out_cts_flow = false;
    bool out_dsr_flow = false;
    std::uint8_t dtr_control = 0;  // 1: DTR raised while open
    std::uint8_t rts_control = 0;  // 1: RTS raised while open
};

// A write that moves no byte for this long has met a device that stopped
// reading: it fails with the write time-out's code, however much of the
// record's write time-out is left (a line without flow control drains at line
// rate, so a live device never stalls a write this long). The drain keeps to
// the same limit.
inline constexpr std::chrono::milliseconds kWriteStallLimit{10000};

// How an open call reports failure: Windows' CreateFile with a null handle
// or with INVALID_HANDLE_VALUE; POSIX's open one way only (InvalidHandle).
enum class OpenFailure { InvalidHandle, NullHandle };

class SerialLine {
public:
    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device at `device_path` (a port's resolved path:
    // resolved_port.h) for exclusive use. A port held by another program
    // fails like any other open, and so does the program's own controlling
    // terminal.
    [[nodiscard]] int open(const std::string& device_path);
    // Discards both queues and aborts pending I/O; nothing to report.
    void purge();
    [[nodiscard]] int set_timeouts(const Timeouts& timeouts);
    [[nodiscard]] int get_settings(LineSettings& settings);
    [[nodiscard]] int set_settings(const LineSettings& settings);
    // Reads up to `count` bytes under the time-outs; `got` says how many came.
    [[nodiscard]] int read(std::uint8_t* buffer, std::size_t count, std::size_t& got);
    // The bytes received and not read yet, without waiting for any.
    [[nodiscard]] int waiting(std::size_t& count);
    // Writes all `count` bytes within the write time-out, or fails.
    [[nodiscard]] int write(const std::uint8_t* buffer, std::size_t count);
    // Waits until what was written has left the host: a write may return as
    // soon as a driver's buffers took the bytes (a USB adapter takes a whole
    // block). Output that makes no progress for the stall limit fails as a
    // stalled write does, with its code. On a handle that is not a terminal
    // it does nothing.
    [[nodiscard]] int drain();
    // Closes the port when one is open: DTR and RTS drop and the port is open
    // to others again, with the settings the open found put back.
    // Otherwise does nothing.
    void close();

    bool is_open() const;
    // The open descriptor (POSIX) or handle (Windows), for waiting on it
    // together with other events; -1 or INVALID_HANDLE_VALUE while closed.
    std::intptr_t native_handle() const;
    int last_error() const;
    // The last call was cut short by stop_serial_lines() (its bytes did not
    // move within the stop's grace), rather than failed by the line (never on
    // POSIX, whose calls that stop does not cut).
    bool stopped() const;
    // How the platform's open call reported the last failed open.
    OpenFailure open_failure() const;
    // Replaces kWriteStallLimit for this line (tests use a short one).
    void set_write_stall_limit(std::chrono::milliseconds limit) { write_stall_limit_ = limit; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::chrono::milliseconds write_stall_limit_ = kWriteStallLimit;
};

}  // namespace tovan
