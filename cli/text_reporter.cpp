#include "cli/text_reporter.h"

#include "cli/report_text.h"
#include "text/number_text.h"

namespace tovan::cli {

std::string TextReporter::stamp(const DeviceView& view) const
{
    return label(view) + fixed_text(now(), 6);
}

void TextReporter::on_written(const DeviceView& view, const Unit& unit)
{
    std::string text = stamp(view) + " write " + unit_kind_name(unit.kind) + " unit " +
                       std::to_string(unit.index) + ", " + std::to_string(unit.size) + " bytes, first " +
                       first_bytes(unit, " ") + ", last " + last_bytes(unit, " ");
    if (trace().sector_crcs) {
        const std::vector<unsigned> crcs = sector_crcs(unit);
        if (!crcs.empty())
            text += ", crc";
        for (unsigned crc : crcs) {
            text += ' ';
            text += crc_hex(crc);
        }
    }
    log(out(), text + "\n");
}

void TextReporter::on_read(const DeviceView& view, const std::uint8_t* frame, std::size_t delivered, bool failed)
{
    if (failed)
        log(out(), stamp(view) + " read failed\n");
    else
        log(out(), stamp(view) + " read " + std::to_string(delivered) + " bytes " + hex_bytes(frame, delivered, " ") +
                       "\n");
}

}  // namespace tovan::cli
