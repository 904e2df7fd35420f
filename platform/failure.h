// One failure, as every function above the system reports it: the system's
// code where a call of the system failed, what that code means, the words the
// user is told and, where they are known, what the user can do about it.
// What only one kind of failure has travels with it as its cause and a
// detail or two.
#pragma once
#include <cstdint>
#include <string>

#include "platform/port_listing.h"
#include "platform/system_error.h"

namespace tovan {

// What failed, where a caller does more than show it.
enum class FailureCause {
    Other,
    ImageOpen,         // the update image did not open
    ImageTooLarge,     // it is longer than the protocol can send (`length`)
    ImageRead,         // a read of it failed, or it ended short or ran long
    ImageOtherSha256,  // read whole, but its SHA-256 is not the one expected
    LogIsImage,        // the file named as the device log is the image being sent
    LogNotALog,        // that file holds something other than records of ours
    PortClaimed,       // another station holds the port (`holder`)
};

struct Failure {
    int code = 0;                       // the system's code; 0 when no call of the system failed
    ErrorKind kind = ErrorKind::Other;  // what the code means, or what failed where there is none
    FailureCause cause = FailureCause::Other;
    std::string message;                // what the user is told
    std::string hint;                   // what the user can do about it; empty when not known here
    std::uint64_t length = 0;           // ImageTooLarge: the image's length
    PortHolder holder;                  // PortClaimed: who holds the port, pid 0 when not known
};

// The failure of a system call that returned `code` (0: none), its kind
// told by the code.
Failure failure_of(int code, std::string message = {}, FailureCause cause = FailureCause::Other);

}  // namespace tovan
