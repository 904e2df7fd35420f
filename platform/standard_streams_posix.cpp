// On POSIX a new descriptor takes the lowest free number, so each closed one
// of 0 to 2, filled in order, gets the null device.
#include "platform/standard_streams.h"

#include <cerrno>
#include <fcntl.h>

namespace tovan {

void fill_closed_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Lands on `fd`: every lower number is open by now.
        ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

}  // namespace tovan
