// The device end of a pseudo-terminal that a fuzz target plays by script:
// the port side is opened and configured by the real serial line, and every
// chunk written is waited for until the port side can read all of it, so
// what each read delivers follows from the script alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_line.h"

namespace tovan::fuzz {

class ScriptedLine {
public:
    // Opens a pseudo-terminal and `line` on its port side, configured as for
    // a download but with reads that wait only `read_wait_ms` for bytes that
    // are not there. ok() tells whether all of that worked.
    ScriptedLine(SerialLine& line, std::uint32_t read_wait_ms);
    ~ScriptedLine();
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    bool ok() const { return ok_; }
    // Sends bytes as the device and waits until the port side holds
    // `expected_unread` unread bytes; false when they do not arrive in time.
    bool send(const std::uint8_t* data, std::size_t size, std::size_t expected_unread);
    // The device drops off the line.
    void hang_up();

private:
    int master_ = -1;
    int probe_ = -1;  // a second port-side descriptor, to count unread bytes
    bool ok_ = false;
};

}  // namespace tovan::fuzz
