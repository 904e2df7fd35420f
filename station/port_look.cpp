/*
 * Rereads the port listing only while the device folder's mark is new or unsettled; seen() relies
 * on the listing last read, so refresh() comes first.
 */
#include "station/port_look.h"

#include "station/port_selector.h"

namespace tovan::station {
namespace {

// How long after a change of the device folder every look reads the listing.
constexpr double kListingSettleSeconds = 2;

}  // namespace

bool same_device(const SeenDevice& then, const SeenDevice& now)
{
    return now.identity.present && now.identity == then.identity &&
           (now.serial.empty() || then.serial.empty() || now.serial == then.serial);
}

bool PortLook::refresh()
{
    const std::string mark = listing_mark(roots_);
    const double now = clock_();
    if (!listed_ || mark != mark_)
        mark_changed_ = now;
    // An empty mark cannot show a change, so it forces a read. After a change at 10.0, looks
    // before 12.0 read too.
    if (listed_ && !mark.empty() && mark == mark_ && now - mark_changed_ >= kListingSettleSeconds)
        return false;
    listed_ = true;
    mark_ = mark;
    listing_ = list_ports(roots_);
    return true;
}

SeenDevice PortLook::seen(const ResolvedPort& port) const
{
    return {identity_at(port.path, listing_), listed_port(port, listing_).serial};
}

}  // namespace tovan::station
