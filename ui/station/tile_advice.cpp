#include "ui/station/tile_advice.h"

#include "platform/system_error.h"
#include "res/station_texts.h"

namespace tovan::station_ui {

namespace {

// The system's code of a failed port or line (0: none given); -1 when the
// end was no failure of the port or the line, whose words say what to do
// (a refusal, no reply, the image).
int line_failure_code(const station::DeviceResult& result)
{
    if (result.port_failed)
        return result.port_failure.code;
    switch (result.outcome.result) {
    case DownloadResult::StartWriteFailed:
    case DownloadResult::BlockWriteFailed:
    case DownloadResult::PortReadFailed:
        return result.outcome.error_code;
    default:
        return -1;
    }
}

}  // namespace

std::string tile_advice(const station::DeviceResult& result)
{
    if (result.completed())
        return {};
    if (result.log_failed)
        return text::kTileLogNotSent;
    if (result.removed_while_storing)
        return text::kTileRemovedWhileStoring;
    if (result.interrupted_settling())
        return text::kTileStoppedWhileStoring;
    if (result.interrupted())
        return text::kTileStopped;
    // The device's own words; the system's where no download ran or the
    // line failed, with what the code means (the system's words, in its
    // language) and what to do: the device may hold part of the image.
    const std::string words = result.outcome.message.empty() ? result.message : result.outcome.message;
    const int code = line_failure_code(result);
    if (code < 0)
        return words;
    std::string advice = words;
    if (code > 0) {
        advice += '\n';
        advice += error_description(code);
    }
    return advice + "\n" + text::kTileLineFailed;
}

}  // namespace tovan::station_ui
