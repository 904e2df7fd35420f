/*
 * Puts a finished DeviceResult into words: a fixed name for scripts, a verdict on whether the
 * image was at fault, and the text for an interruption. The flags for a failed port or log are
 * consulted before the download's outcome, which means nothing when no download ran.
 */
#include "station/device_result.h"

#include <algorithm>

#include "platform/system_error.h"
#include "res/texts.h"
#include "text/text_fill.h"

namespace tovan::station {

const char* outcome_name(const DeviceResult& result)
{
    // The flags are tested in the same order as in exit_code(), so name and exit status agree.
    if (result.port_failed)
        return "port-failed";
    if (result.log_failed)
        return "log-failed";
    // Must come before the switch, since a removal also ends the download as interrupted.
    if (result.removed_while_storing)
        return "removed-while-storing";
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
    case DownloadResult::StrayReply: return "stray-reply";
    case DownloadResult::Interrupted: return "interrupted";
    }
    return "unknown";
}

bool DeviceResult::image_failed() const
{
    if (!downloaded())
        return false;
    // Only a failed open needs its system code looked at, to leave out a shortage of file handles.
    if (outcome.result == DownloadResult::ImageOpenFailed)
        return classify_error(outcome.error_code) != ErrorKind::TooManyOpen;
    return outcome.result == DownloadResult::ImageTooLarge || outcome.result == DownloadResult::ImageReadFailed;
}

std::string interruption_text(const DeviceResult& result)
{
    const ImageLayout& layout = result.layout;
    if (result.interrupted_settling()) {
        // Stopped before the first wait began, it is the first that was cut short.
        return fill_text(text::kCliInterruptedSettling, {std::to_string(std::max(result.settle_wait, 1U)),
                                                         std::to_string(layout.settling_waits())});
    }
    // Gives the last unit answered, the one after it and the total, where the extra one is the
    // tail block: with 10 blocks, stopping at unit 4 gives 4, 5 and 11.
    return fill_text(text::kCliInterrupted, {std::to_string(result.unit), std::to_string(result.unit + 1),
                                             std::to_string(layout.blocks + 1)});
}

}  // namespace tovan::station
