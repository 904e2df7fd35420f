/*
 * Translates the station engine's events into calls on a Reporter, one handler for each kind.
 * notify() deals with the events of the station and its slots, and hands the download event inside
 * a Progress to progress() together with the slot number. The observer holds nothing but a
 * reference to the reporter, which must therefore outlive it, and it adds no locking of its own.
 */
#include "cli/reporter_observer.h"

#include "res/texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

void ReporterObserver::notify(const station::StationEvent& event)
{
    namespace on = station::event;
    std::visit(OnEvent{
                   [this](const on::ImageFailed& e) { reporter_.image_failed(e.image, e.message, e.hint); },
                   [this](const on::PortsRefused& e) { reporter_.notice("tovan-cli: " + e.message); },
                   // The slots are added in order, and so are the reporter's views.
                   [this](const on::SlotAdded& e) { reporter_.add_slot(e.port); },
                   [this](const on::Plugged& e) { reporter_.plugged(e.slot, e.identity); },
                   [this](const on::Progress& e) { progress(e.slot, e.event); },
                   [this](const on::Settling& e) {
                       // The event's fields are passed on unchanged; nothing about the wait is
                       // remembered here between two events.
                       reporter_.settling(e.slot, e.index, e.count, e.left_ms, e.first);
                   },
                   [this](const on::SlotMessage& e) {
                       // A busy port has a call of its own, so the reporter can tell it from other
                       // messages. Whatever else a SlotMessage is about goes out as plain text.
                       if (e.about == on::SlotMessage::About::PortBusy)
                           reporter_.port_busy(e.slot, e.text);
                       else
                           reporter_.message(e.slot, e.text);
                   },
                   [this](const on::Finished& e) { reporter_.finished(e.slot, e.result, e.hint); },
                   [this](const on::RemoveDevice& e) { reporter_.remove_device(e.slot); },
                   [this](const on::Removed& e) { reporter_.removed(e.slot); },
                   [this](const on::TallyChanged& e) { reporter_.tally(e.tally); },
                   [this](const on::Notice& e) { reporter_.notice(e); },
                   [this](const on::Stopping&) { reporter_.stopping(); },
                   [this](const on::Ended& e) { reporter_.station_end(e.tally, e.exit_status); },
                   // The digest is shown by the window only; an empty image is told, and sent.
                   [this](const on::ImageChecked& e) {
                       // An image with any content makes no call at all, so the check passes
                       // silently.
                       if (e.length == 0)
                           reporter_.notice(fill_text(text::kCliEmptyImage, {outside_text(e.name)}));
                   },
               },
               event);
}

// `device` is the slot number from the Progress event, the same index that the other per-slot
// calls use.
void ReporterObserver::progress(std::size_t device, const DownloadEvent& event)
{
    // A handler that names its event type is preferred to the generic one at the end. A kind of
    // download event added later would land in the generic one and be dropped without a compile
    // error.
    std::visit(OnEvent{
                   [&](const tovan::event::Started& e) { reporter_.started(device, e.layout); },
                   [&](const tovan::event::Message& e) { reporter_.message(device, e.text); },
                   [&](const tovan::event::Completed&) { reporter_.completed(device); },
                   [&](const tovan::event::UnitWritten& e) {
                       // Tested before the call, so that with the trace off a written unit does
                       // not take the reporter's mutex. Progress does not depend on this: it comes
                       // from UnitAccepted, which is passed on either way.
                       if (reporter_.trace().on)
                           reporter_.written(device, e.unit);
                   },
                   [&](const tovan::event::UnitAccepted& e) { reporter_.accepted(device, e.unit); },
                   [&](const tovan::event::ReplyRead& e) {
                       // The same test as for written units. The reply is passed on even when
                       // reading it failed, with `failed` telling so.
                       if (reporter_.trace().on)
                           reporter_.reply_read(device, e.frame, e.delivered, e.failed);
                   },
                   // The reporter draws its progress from the units accepted.
                   [](const auto&) {},
               },
               event);
}

}  // namespace tovan::cli
