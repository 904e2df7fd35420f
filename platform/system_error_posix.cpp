/*
 * Sorts errno values into the kinds of failure that hints are given for, and supplies the codes
 * for a busy port and a non-serial one, which sort back into Held and NotSerial.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace tovan {

ErrorKind classify_error(int code)
{
    switch (code) {
    case ENOENT: return ErrorKind::Missing;
    case EWOULDBLOCK:
    case EBUSY: return ErrorKind::Held;
    case EACCES:
    case EPERM: return ErrorKind::Denied;
    case ENOTTY: return ErrorKind::NotSerial;
    case EDEADLK: return ErrorKind::OwnTerminal;  // the open's refusal of it
    case ENXIO:
    case ENODEV:
    case EIO: return ErrorKind::Gone;
    case EMFILE:
    case ENFILE: return ErrorKind::TooManyOpen;
    default: return ErrorKind::Other;
    }
}

int port_busy_code() { return EBUSY; }
int not_serial_code() { return ENOTTY; }

std::string error_description(int code)
{
    // Copied into a string at once, as strerror may reuse its buffer.
    return std::strerror(code);
}

}  // namespace tovan
