// The USB identity in a Windows device instance ID, such as
// "USB\VID_0403&PID_6001\A10K3X": enumerator, then the ids, then the instance.
#pragma once
#include <string>

namespace tovan {

struct UsbInstanceId {
    std::string vendor_id;   // four lower-case hex digits
    std::string product_id;
    std::string serial;      // empty where the device reports none
};

// 0 when `id` names a vendor and a product id, -1 otherwise. The ids may be
// joined by '&' (USB) or '+' (a vendor's bus driver, "FTDIBUS\VID_0403+PID_6001+A10K3XA\0000").
// The instance part is the serial number only for a whole USB device that has
// one: Windows makes one up, with '&' in it, for a device without, and an
// interface of a composite device ("&MI_00") carries its parent's number instead.
[[nodiscard]] int parse_usb_instance_id(const std::string& id, UsbInstanceId& out);

}  // namespace tovan
