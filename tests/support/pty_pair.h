// A pseudo-terminal whose master side the test plays by hand.
#pragma once
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tovan::test {

struct PtyPair {
    int master = -1;
    std::string slave;

    PtyPair()
    {
        // Close-on-exec: a program the test starts must not hold the master too,
        // or the line never hangs up when the test closes it.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
    }
    ~PtyPair() { hang_up(); }
    void hang_up()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
};

}  // namespace tovan::test
