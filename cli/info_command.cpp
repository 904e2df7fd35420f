/*
 * Works out what sending an image would take, without sending it. run_info checks and hashes the
 * file, turns its length into a layout and a start frame, gets the times from download_times and
 * prints it all as one JSON line or as a table. Both forms draw on the same values, but the table
 * rounds the times. A failed image check ends the run with its message on err and nothing on out.
 */
#include "cli/info_command.h"

#include "platform/console.h"
#include "station/exit_codes.h"
#include "station/failure_hint.h"
#include "text/json_line.h"
#include "text/number_text.h"
#include "text/outside_text.h"
#include "transfer/download.h"

namespace tovan::cli {

using namespace station;

DownloadTimes download_times(const ImageLayout& layout)
{
    DownloadTimes t;
    const std::uint64_t replies = layout.blocks + 2;  // start frame, data blocks, tail block
    // With 3 data blocks there are 5 replies, so the sum is the start frame, the download and 5
    // more frames. Both directions are added up, as if they never overlapped in time.
    t.wire_bytes = kFrameSize + layout.download_length() + replies * kFrameSize;
    // Ten bits a byte make 11,520 bytes a second, so 23,040 bytes take 2.0 s.
    t.wire_seconds = static_cast<double>(t.wire_bytes) * 10.0 / kLineBaud;
    t.settle_seconds = layout.settling_waits() * (kSettleMs / 1000.0);
    return t;
}

int run_info(const std::string& image, bool json, std::FILE* out, std::FILE* err)
{
    ImageDigest digest;
    Failure failure;
    if (check_image(image, &digest, failure) != 0) {
        const std::string text = image + ": " + failure.message + "\n" + image_hint(image, failure) + "\n";
        // Line ends are kept because the message and the hint are separate lines of one text.
        write_text(err, outside_text(text, LineEnds::Keep));
        return kExitImage;
    }
    // The layout is dereferenced below with no test of its own, so this rests on check_image
    // having turned away a length that has no layout.
    const auto layout = layout_for(digest.length);
    const auto frame = make_start_frame(*layout);
    char frame_hex[3 * kFrameSize + 1] = {};
    // A byte takes three characters, and the limit of 4 leaves room for the terminator, which the
    // next byte overwrites. The last byte goes without the space, so bytes 1 and 2 give "01 02".
    for (std::size_t i = 0; i < frame.size(); ++i)
        std::snprintf(frame_hex + 3 * i, 4, i + 1 < frame.size() ? "%02x " : "%02x", frame[i]);
    const DownloadTimes t = download_times(*layout);
    // In both forms B counts the data blocks alone, while blocks adds the tail block: a B of 3
    // goes with 4 blocks.
    if (json) {
        print_text(out, "%s\n",
                     JsonLine()
                         .add("image", image)
                         .add("L", layout->length)
                         .add("B", layout->blocks)
                         .add("S", layout->tail_sectors)
                         .add("P", layout->partial)
                         .add("download_length", layout->download_length())
                         .add("start_frame", frame_hex)
                         .add("blocks", layout->blocks + 1)
                         .add("wire_bytes", t.wire_bytes)
                         .add("wire_seconds", t.wire_seconds)
                         .add("settle_seconds", t.settle_seconds)
                         .add("total_seconds", t.total_seconds())
                         .add("sha256", sha256_hex(digest.sha256))
                         .text()
                         .c_str());
        return kExitCompleted;
    }
    print_text(out,
                 "image               %s\n"
                 "length (L)          %u bytes\n"
                 "data blocks (B)     %u\n"
                 "tail sectors (S)    %u\n"
                 "partial sector (P)  %u bytes\n"
                 "download length     %u bytes\n"
                 "start frame         %s\n"
                 "blocks              %u (%u data block(s) and the tail block of %u bytes)\n"
                 "wire time           %s s (%llu bytes both ways at %u baud, ten bits a byte)\n"
                 "settling time       %s s (%u wait(s) of %u s)\n"
                 "total               %s s\n"
                 "sha-256             %s\n",
                 outside_text(image).c_str(), layout->length, layout->blocks, layout->tail_sectors, layout->partial,
                 layout->download_length(), frame_hex, layout->blocks + 1, layout->blocks,
                 layout->tail_wire_size(), fixed_text(t.wire_seconds, 1).c_str(),
                 static_cast<unsigned long long>(t.wire_bytes), kLineBaud, fixed_text(t.settle_seconds, 0).c_str(),
                 layout->settling_waits(), kSettleMs / 1000, fixed_text(t.total_seconds(), 1).c_str(),
                 sha256_hex(digest.sha256).c_str());
    return kExitCompleted;
}

}  // namespace tovan::cli
