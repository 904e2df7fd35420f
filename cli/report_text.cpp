/*
 * Turns a device's view, a unit of the download, a tally or a port into the text that the outputs
 * share. The functions keep no state and write to no stream: they return strings, and the caller
 * passes in the time where one is needed. Text from outside, such as a port name or a USB serial,
 * is escaped here, while prefixed() passes its text on as it came.
 */
#include "cli/report_text.h"
#include "res/texts.h"
#include "text/number_text.h"

#include <algorithm>
#include <cstdio>

#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

constexpr std::size_t kEdgeBytes = 4;

std::string rate_text(double bytes_per_second)
{
    // A kB is 1000 bytes here, so 6500 bytes a second show as 6.5 kB/s.
    return fixed_text(bytes_per_second / 1000.0, 1) + " kB/s";
}

}  // namespace

std::string label(const DeviceView& view)
{
    return outside_text(view.port) + ": ";
}

std::string prefixed(const std::string& prefix, const std::string& text)
{
    std::string out;
    std::size_t from = 0;
    // The test is <= so that an empty text still gives one line holding the prefix. For the same
    // reason a text that ends in a newline gets a last line with the prefix alone: "a\n" becomes
    // two lines.
    while (from <= text.size()) {
        const std::size_t nl = text.find('\n', from);
        out += prefix + text.substr(from, nl - from) + "\n";
        if (nl == std::string::npos)
            break;
        from = nl + 1;
    }
    return out;
}

std::string hex_bytes(const std::uint8_t* data, std::size_t size, const char* gap)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i && *gap)
            out += gap;
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

const char* unit_kind_name(UnitKind kind)
{
    switch (kind) {
    case UnitKind::StartFrame: return "start";
    case UnitKind::DataBlock: return "data";
    case UnitKind::TailBlock: return "tail";
    }
    // Reached only by a value outside the enum; callers still get a string and not null.
    return "";
}

std::string first_bytes(const Unit& unit, const char* gap)
{
    return hex_bytes(unit.data, std::min(kEdgeBytes, unit.size), gap);
}

std::string last_bytes(const Unit& unit, const char* gap)
{
    // A unit shorter than kEdgeBytes is shown whole, and the two ends may overlap: of six bytes,
    // first_bytes() shows 0 to 3 and this shows 2 to 5.
    const std::size_t edge = std::min(kEdgeBytes, unit.size);
    return hex_bytes(unit.data + unit.size - edge, edge, gap);
}

std::vector<unsigned> sector_crcs(const Unit& unit)
{
    std::vector<unsigned> crcs;
    if (unit.kind == UnitKind::StartFrame)
        return crcs;
    // The last sector may be short, so its CRC is taken from where the unit ends and not from a
    // full sector's end. Wire bytes 34 12 give 0x1234. A remainder of one byte cannot hold a CRC
    // and is passed over.
    for (std::size_t at = 0; at < unit.size; at += kSectorWire) {
        const std::size_t end = std::min(unit.size, at + kSectorWire);
        if (end - at >= 2)
            crcs.push_back(unit.data[end - 2] | (unit.data[end - 1] << 8U));
    }
    return crcs;
}

std::string crc_hex(unsigned crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", crc);
    return text;
}

std::string seconds_text(double seconds)
{
    // Rounds to the nearest second before splitting, so 64.6 becomes 65 and shows as "1:05", and
    // the seconds never read 60. There is no hours field: 3600 shows as "60:00".
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string progress_text(const DeviceView& v, double now)
{
    const std::uint64_t total = v.layout.download_length();
    // Multiplied before dividing, in 64 bits, and cut rather than rounded: 65792 of 70274 is 93,
    // and 100 appears only once every byte is accepted. A total of zero counts as done, which also
    // avoids the division.
    const unsigned percent = total ? static_cast<unsigned>(v.bytes * 100 / total) : 100;
    const double elapsed = now - v.since;
    const double rate = elapsed > 0 ? static_cast<double>(v.bytes) / elapsed : 0;
    std::string text = std::to_string(percent) + "% " + std::to_string(v.bytes) + "/" +
                       std::to_string(total) + " bytes";
    if (v.bytes > 0 && rate > 0) {
        // The settling waits pass without bytes, so the rate cannot account for them and their
        // full time is added. `bytes` must not exceed `total`, or the unsigned difference wraps.
        const double eta = static_cast<double>(total - v.bytes) / rate +
                           v.layout.settling_waits() * (kSettleMs / 1000.0);
        text += ", " + rate_text(rate) + ", ETA " + seconds_text(eta);
    }
    return text;
}

std::string tally_text(const Tally& tally)
{
    return fill_text(text::kCliTally,
                     {std::to_string(tally.completed), std::to_string(tally.failed), fixed_text(tally.per_hour, 1)});
}

std::string log_head_text(const station::LogHead& head)
{
    return fill_text(text::kCliLogHead, {std::to_string(head.seq), head.sha256}) + "\n";
}

std::string usb_identity(const PortInfo& port)
{
    // An empty vendor id marks a port that is not USB. Without a serial its colon is dropped too,
    // giving " usb:0403:6001".
    if (port.vendor_id.empty())
        return {};
    return outside_text(" usb:" + port.vendor_id + ":" + port.product_id +
                        (port.serial.empty() ? "" : ":" + port.serial));
}

}  // namespace tovan::cli
