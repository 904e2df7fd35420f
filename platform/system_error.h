// What a platform error code means, for the hints that tell a user how to fix
// a failure.
#pragma once
#include <string>

namespace tovan {

// OwnTerminal: the port named is this program's own controlling terminal.
// TooManyOpen: the process, or the whole system, has no file handle left.
enum class ErrorKind { Missing, Held, Denied, NotSerial, OwnTerminal, Gone, TooManyOpen, Other };

ErrorKind classify_error(int code);
// The code of a port that another program has open, as an open reports it.
int port_busy_code();
// The code of a port that is no serial device, as an open reports it.
int not_serial_code();
// The platform's own description of the code, in UTF-8.
std::string error_description(int code);

}  // namespace tovan
