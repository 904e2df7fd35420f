/*
 * Turns the wire trace into text, one line for each unit written and each reply read. show()
 * passes over station events other than Progress, looks up the device by the event's slot and then
 * chooses the line by the kind of the inner event; kinds without a line of their own end in the
 * empty catch-all handler.
 */
#include "cli/text_reporter.h"

#include "cli/report_text.h"
#include "text/number_text.h"

namespace tovan::cli {

std::string TextReporter::stamp(const DeviceView& view) const
{
    // Six decimals show the time to the microsecond.
    return label(view) + fixed_text(now(), 6);
}

void TextReporter::show(const station::StationEvent& event)
{
    const auto* progress = std::get_if<station::event::Progress>(&event);
    if (!progress)
        return;
    const DeviceView& v = view(progress->slot);
    std::visit(OnEvent{
                   [&](const tovan::event::UnitWritten& e) {
                       const Unit& unit = e.unit;
                       std::string text = stamp(v) + " write " + unit_kind_name(unit.kind) + " unit " +
                                          std::to_string(unit.index) + ", " + std::to_string(unit.size) +
                                          " bytes, first " + first_bytes(unit, " ") + ", last " + last_bytes(unit, " ");
                       if (trace().sector_crcs) {
                           // Worked out only when the trace asks for them; a unit that yields none
                           // gets no ", crc" at all.
                           const std::vector<unsigned> crcs = sector_crcs(unit);
                           if (!crcs.empty())
                               text += ", crc";
                           for (unsigned crc : crcs) {
                               text += ' ';
                               text += crc_hex(crc);
                           }
                       }
                       log(out(), text + "\n");
                   },
                   [&](const tovan::event::ReplyRead& e) {
                       // A failed read is told without bytes. Otherwise the dump is given the
                       // delivered count, so a short reply shows just what arrived.
                       if (e.failed)
                           log(out(), stamp(v) + " read failed\n");
                       else
                           log(out(), stamp(v) + " read " + std::to_string(e.delivered) + " bytes " +
                                          hex_bytes(e.frame, e.delivered, " ") + "\n");
                   },
                   [](const auto&) {},
               },
               progress->event);
}

}  // namespace tovan::cli
