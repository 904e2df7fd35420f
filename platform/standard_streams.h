// The standard streams a program may be started without. A service manager or
// a cron job can start it with descriptors 0 to 2 closed; the next file, pipe
// or port opened would then take their place, and whatever the program prints
// would go into it.
#pragma once

namespace tovan {

// Puts the null device on every standard stream that is closed. Called first
// thing in main, before anything else is opened. Where the null device cannot
// be opened (no /dev), the stream stays closed: nothing better can be done.
void fill_closed_standard_streams();

}  // namespace tovan
