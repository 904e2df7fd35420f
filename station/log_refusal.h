// Why a file is refused as the device log: records appended to it would harm
// what it holds. The file is left byte for byte as it was.
#pragma once

namespace tovan::station {

enum class LogRefusal {
    None,
    Image,    // it is the image being sent, by this name or another
    NotALog,  // it holds something other than records of ours
};

}  // namespace tovan::station
