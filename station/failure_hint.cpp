/*
 * Turns a failed download or a failed image check into one line of advice. failure_hint() judges a
 * device's result in a fixed order: a failed port, a failed log, then the download's own outcome.
 * image_hint() starts from a Failure instead and shares the image helpers with it. Names of ports,
 * images, groups, owners and processes go through outside_text() before they are put into a text.
 * For a port that is held or denied, the system is asked again while the hint is built, so the
 * answer describes that moment and not the moment of the failure.
 */
#include "station/failure_hint.h"

#include "platform/image_file.h"
#include "platform/port_access.h"
#include "platform/serial_line.h"
#include "platform/system_error.h"
#include "res/texts.h"
#include "station/port_gone.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::station {
namespace {

// Who may open the port: its group when one may, else that only its owner may.
std::string denied_hint(const std::string& device_path, const std::string& shown)
{
    // The rights are looked up by the raw device path; `shown` is the escaped name and serves only
    // for display.
    const PortAccess access = port_access(device_path);
    if (!access.known)
        return fill_text(text::kHintPortDenied, {shown});
    if (!access.group.empty())
        return fill_text(text::kHintPortDeniedGroup, {shown, outside_text(access.group)});
    return fill_text(text::kHintPortDeniedOwnerOnly, {shown, outside_text(access.owner)});
}

std::string port_hint(const DeviceResult& result, const DiscoveryRoots& roots)
{
    const int code = result.port_failure.code;
    // `device` goes to the system lookups as it stands, while `shown` is what the texts print. The
    // two must not be swapped, since escaping can change a name.
    const std::string& device = result.device_path;
    const std::string shown = outside_text(result.port);
    switch (result.port_failure.kind) {
    case ErrorKind::Missing: return fill_text(text::kHintPortMissing, {shown});
    case ErrorKind::Held:
        // A port reported as held is first tested for being gone, and then gets the same text as
        // ErrorKind::Gone. Its holders are searched for only when that test fails.
        if (port_gone(device, roots))
            return fill_text(text::kHintPortGone, {shown});
        return fill_text(text::kHintPortHeld, {shown, holders_text(find_holders(roots, device))});
    case ErrorKind::Denied: return denied_hint(device, shown);
    case ErrorKind::NotSerial: return fill_text(text::kHintNotSerial, {shown});
    case ErrorKind::OwnTerminal: return fill_text(text::kHintOwnTerminal, {shown});
    case ErrorKind::Gone: return fill_text(text::kHintPortGone, {shown});
    case ErrorKind::TooManyOpen: return fill_text(text::kHintTooManyOpen, {shown});
    // Leaves the switch for the general text below, which prints the raw code beside its
    // description.
    case ErrorKind::Other: break;
    }
    return fill_text(text::kHintPortOther, {shown, error_description(code), std::to_string(code)});
}

std::string image_open_hint(const std::string& image, int code)
{
    // The image's own codes are compared by value before the code is classified as a system error.
    // A code that no test here catches ends in the general text, with its description and number.
    if (code == kImageNotRegularFile)
        return fill_text(text::kHintImageNotRegular, {image});
    if (code == kImageBeingWritten)
        return fill_text(text::kHintImageBeingWritten, {image});
    if (classify_error(code) == ErrorKind::TooManyOpen)
        return fill_text(text::kHintTooManyOpen, {image});
    return fill_text(text::kHintImageOpen, {image, error_description(code), std::to_string(code)});
}

std::string image_read_hint(const std::string& image, int code)
{
    // Any code other than kImageLongerThanLength gets the general read text, which is given the
    // image's name but not the code.
    return fill_text(code == kImageLongerThanLength ? text::kHintImageLonger : text::kHintImageRead, {image});
}

}  // namespace

std::string holders_text(const std::vector<PortHolder>& holders)
{
    std::string text;
    // `named` counts the holders written out and `more` those past kHoldersNamed; a holder with
    // pid 0 enters neither. With seven known holders, five are listed and `more` ends at 2.
    std::size_t named = 0, more = 0;
    for (const PortHolder& holder : holders) {
        if (holder.pid == 0)
            continue;
        if (named == kHoldersNamed) {
            ++more;
            continue;
        }
        ++named;
        text += text.empty() ? " (pid " : ", pid ";
        text += std::to_string(holder.pid);
        if (!holder.command.empty()) {
            text += ' ';
            text += outside_text(holder.command);
        }
    }
    // `more` is above 0 only once kHoldersNamed holders are written out, so this text always
    // follows an open parenthesis, which the return then closes.
    if (more > 0)
        text += fill_text(text::kHoldersMore, {std::to_string(more)});
    return text.empty() ? text : text + ")";
}

std::string image_hint(const std::string& path, const Failure& failure)
{
    const std::string image = outside_text(path);
    switch (failure.cause) {
    case FailureCause::ImageOpen: return image_open_hint(image, failure.code);
    case FailureCause::ImageTooLarge:
        return fill_text(text::kHintImageTooLarge, {image, std::to_string(failure.length)});
    // Every other cause is taken for a read failure, so a new FailureCause passed in here gets the
    // read text until it has a case of its own.
    default: return image_read_hint(image, failure.code);
    }
}

std::string failure_hint(const DeviceResult& result, const std::string& path, const DiscoveryRoots& roots,
                         HintFor who)
{
    // Tested first: a port failure is explained from `port_failure` and the paths, without a look
    // at `result.outcome`.
    if (result.port_failed)
        return port_hint(result, roots);
    if (result.log_failed)
        return {};  // the log's notice says what failed and what to do
    // Names from outside are shown escaped: a line end in one would start a line of its own.
    const std::string image = outside_text(path);
    const std::string port = outside_text(result.port);
    // Sent again, the device would fail the same way until the station is restarted.
    if (who == HintFor::Station && result.image_failed())
        return fill_text(text::kHintImageRestart, {image});
    const DownloadOutcome& o = result.outcome;
    const std::string unit = std::to_string(result.unit);
    const std::string code = std::to_string(o.error_code);
    switch (o.result) {
    case DownloadResult::Completed: return {};
    case DownloadResult::ImageOpenFailed: return image_open_hint(image, o.error_code);
    // A fixed lower bound stands in for the image's length. 2147483648 is 2 to the power 31, one
    // more than a signed 32-bit number can hold.
    case DownloadResult::ImageTooLarge: return fill_text(text::kHintImageTooLarge, {image, "2147483648 or more"});
    case DownloadResult::ImageReadFailed: return image_read_hint(image, o.error_code);
    case DownloadResult::StartWriteFailed:
    case DownloadResult::BlockWriteFailed:
        // The values go in as a bare list, so their order is tied to the text: unit before port
        // here and for a failed read, port before unit for a refusal.
        return fill_text(text::kHintWrite, {unit, port, error_description(o.error_code), code});
    case DownloadResult::Refused:
        return fill_text(text::kHintRefused, {port, unit, std::to_string(o.refusal_code)});
    case DownloadResult::NoReply:
        // Stray bytes change the text: with `stray_bytes` at 12 the user is told of 12 bytes, with
        // 0 that there was no reply.
        if (o.stray_bytes > 0)
            return fill_text(text::kHintNoReplyFrame, {port, unit, std::to_string(o.stray_bytes)});
        return fill_text(text::kHintNoReply, {port, unit});
    case DownloadResult::StrayReply:
        return fill_text(text::kHintStrayReply, {port, std::to_string(o.stray_bytes), unit});
    case DownloadResult::PortReadFailed:
        return fill_text(text::kHintRead, {unit, port, error_description(o.error_code), code});
    case DownloadResult::Interrupted: return {};  // the interruption notice says what to do
    }
    // Reached only by a value that has no case above; such a result goes without a hint.
    return {};
}

}  // namespace tovan::station
