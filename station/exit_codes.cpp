#include "station/exit_codes.h"

namespace tovan::station {

ExitCode exit_code_for(DownloadResult result)
{
    switch (result) {
    case DownloadResult::Completed: return kExitCompleted;
    case DownloadResult::ImageOpenFailed:
    case DownloadResult::ImageTooLarge:
    case DownloadResult::ImageReadFailed: return kExitImage;
    case DownloadResult::StartWriteFailed:
    case DownloadResult::BlockWriteFailed: return kExitWrite;
    case DownloadResult::Refused: return kExitRefused;
    // A stray reply leaves the replies unmatched to the units: like no
    // reply, the device's answers cannot be taken for what was asked.
    case DownloadResult::NoReply:
    case DownloadResult::StrayReply: return kExitNoReply;
    case DownloadResult::PortReadFailed: return kExitReadFailed;
    case DownloadResult::Interrupted: return kExitInterrupted;
    }
    return kExitUsage;
}

}  // namespace tovan::station
