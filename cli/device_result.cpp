/*
 * Names a finished result in one fixed word, judging the port before the download.
 */
#include "cli/device_result.h"

namespace tovan::cli {

const char* outcome_name(const DeviceResult& result)
{
    // Tested first because outcome then comes from no download, and its result would name the
    // wrong ending.
    if (result.port_failed)
        return "port-failed";
    switch (result.outcome.result) {
    case DownloadResult::Completed: return "completed";
    case DownloadResult::ImageOpenFailed: return "image-open-failed";
    case DownloadResult::ImageTooLarge: return "image-too-large";
    case DownloadResult::ImageReadFailed: return "image-read-failed";
    case DownloadResult::StartWriteFailed: return "start-write-failed";
    case DownloadResult::BlockWriteFailed: return "block-write-failed";
    case DownloadResult::Refused: return "refused";
    case DownloadResult::NoReply: return "no-reply";
    case DownloadResult::PortReadFailed: return "read-failed";
    }
    // Reached only by a value with no case above; the caller still gets a string, not null.
    return "unknown";
}

}  // namespace tovan::cli
