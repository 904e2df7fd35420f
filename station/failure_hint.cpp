#include "station/failure_hint.h"

#include "platform/image_file.h"
#include "platform/port_name.h"
#include "platform/serial_line.h"
#include "platform/system_error.h"
#include "res/texts.h"
#include "station/port_gone.h"
#include "station/text_fill.h"

namespace tovan::station {
namespace {

std::string port_hint(const DeviceResult& result, const DiscoveryRoots& roots)
{
    const int code = result.port_failure.code;
    const std::string& port = result.port;
    switch (classify_error(code)) {
    case ErrorKind::Missing: return fill_text(text::kHintPortMissing, {port});
    case ErrorKind::Held:
        if (port_gone(port, roots))
            return fill_text(text::kHintPortGone, {port});
        return fill_text(text::kHintPortHeld, {port, holders_text(find_holders(roots, device_path_for(port)))});
    case ErrorKind::Denied: return fill_text(text::kHintPortDenied, {port});
    case ErrorKind::NotSerial: return fill_text(text::kHintNotSerial, {port});
    case ErrorKind::OwnTerminal: return fill_text(text::kHintOwnTerminal, {port});
    case ErrorKind::Gone: return fill_text(text::kHintPortGone, {port});
    case ErrorKind::TooManyOpen: return fill_text(text::kHintTooManyOpen, {port});
    case ErrorKind::Other: break;
    }
    return fill_text(text::kHintPortOther, {port, error_description(code), std::to_string(code)});
}

std::string image_open_hint(const std::string& image, int code)
{
    if (code == kImageNotRegularFile)
        return fill_text(text::kHintImageNotRegular, {image});
    if (code == kImageBeingWritten)
        return fill_text(text::kHintImageBeingWritten, {image});
    if (classify_error(code) == ErrorKind::TooManyOpen)
        return fill_text(text::kHintTooManyOpen, {image});
    return fill_text(text::kHintImageOpen, {image, error_description(code), std::to_string(code)});
}

}  // namespace

std::string holders_text(const std::vector<PortHolder>& holders)
{
    std::string text;
    for (const PortHolder& holder : holders) {
        if (holder.pid == 0)
            continue;
        text += (text.empty() ? " (pid " : ", pid ") + std::to_string(holder.pid) +
                (holder.command.empty() ? "" : " " + holder.command);
    }
    return text.empty() ? text : text + ")";
}

std::string image_hint(const std::string& image, const ImageFault& fault)
{
    switch (fault.kind) {
    case ImageFault::Kind::OpenFailed: return image_open_hint(image, fault.error_code);
    case ImageFault::Kind::TooLarge: return fill_text(text::kHintImageTooLarge, {image, std::to_string(fault.length)});
    case ImageFault::Kind::ReadFailed: break;
    }
    return fill_text(text::kHintImageRead, {image});
}

std::string failure_hint(const DeviceResult& result, const std::string& image, const DiscoveryRoots& roots,
                         HintFor who)
{
    if (result.port_failed)
        return port_hint(result, roots);
    // Sent again, the device would fail the same way until the station is restarted.
    if (who == HintFor::Station && result.image_failed())
        return fill_text(text::kHintImageRestart, {image});
    const DownloadOutcome& o = result.outcome;
    const std::string unit = std::to_string(result.unit);
    const std::string code = std::to_string(o.error_code);
    switch (o.result) {
    case DownloadResult::Completed: return {};
    case DownloadResult::ImageOpenFailed: return image_open_hint(image, o.error_code);
    case DownloadResult::ImageTooLarge: return fill_text(text::kHintImageTooLarge, {image, "2147483648 or more"});
    case DownloadResult::ImageReadFailed: return fill_text(text::kHintImageRead, {image});
    case DownloadResult::StartWriteFailed:
    case DownloadResult::BlockWriteFailed:
        return fill_text(text::kHintWrite, {unit, result.port, error_description(o.error_code), code});
    case DownloadResult::Refused:
        return fill_text(text::kHintRefused, {result.port, unit, std::to_string(o.refusal_code)});
    case DownloadResult::NoReply: return fill_text(text::kHintNoReply, {result.port, unit});
    case DownloadResult::PortReadFailed:
        return fill_text(text::kHintRead, {unit, result.port, error_description(o.error_code), code});
    case DownloadResult::Interrupted: return {};  // the interruption notice says what to do
    }
    return {};
}

}  // namespace tovan::station
