// The line that follows a failure's message: what failed, in the user's
// terms, and how to fix it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/port_listing.h"
#include "station/device_result.h"
#include "transfer/image_check.h"

namespace tovan::station {

// How many holders a text names; a device node every process holds would
// otherwise fill the screen.
inline constexpr std::size_t kHoldersNamed = 5;

// " (pid 4242 minicom, pid 77 ModemManager)", the first kHoldersNamed and
// then " and N more", or "" when none is known (a holder with pid 0 is one
// not known).
std::string holders_text(const std::vector<PortHolder>& holders);

// Who ran the download: a station checked the image once at its start, and
// sends every device that one image until it is restarted.
enum class HintFor { Send, Station };

// Empty for a completed device.
std::string failure_hint(const DeviceResult& result, const std::string& image, const DiscoveryRoots& roots,
                         HintFor who = HintFor::Send);

// The hint for an image that cannot be sent at all: `failure` as the image
// check reports it.
std::string image_hint(const std::string& image, const Failure& failure);

}  // namespace tovan::station
