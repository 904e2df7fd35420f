// One station to a port: every station on the machine claims a port before it
// watches it and keeps the claim while it does. The system lets go of a claim
// when its program ends, however it ends, so a station that crashed leaves no
// port claimed. The holder is recorded with the claim (pid and program), so a
// station that finds a port claimed can name who has it.
// POSIX: flock on a lock file per device in /run/lock (the temporary folder
// where that cannot be written). Windows: a named mutex per device in the
// session's namespace, the holder in a named file mapping beside it.
#pragma once
#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/port_listing.h"

namespace tovan {

class PortClaim {
public:
    PortClaim();
    // Lets go of the claim.
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // Claims the device at `device_path` (a port's resolved path) for this
    // program, however the port is named (a link and the node it leads to
    // are one device). 0, or -1 with `failure`: cause PortClaimed (kind
    // Held) when another station holds it, else the platform's code.
    // Windows: a claim is taken and let go on one thread.
    [[nodiscard]] int claim(const std::string& device_path, Failure& failure);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The name a claim on the device `key` goes by: "tovan-port-" then the key,
// every byte but a letter, a digit, '.' and '-' written _XX, so that no two
// keys share a name.
std::string claim_name(const std::string& key);
// The program running as process `pid` (this one), as a claim records its
// holder: "pid program"; and a record read back.
std::string claimant_record(int pid);
PortHolder claimant_of(const std::string& record);
// The failure of a claim that `holder` holds (pid 0 when it cannot be told
// who), with the platform's `code` where it gives one.
Failure claim_held(int code, const PortHolder& holder);

}  // namespace tovan
