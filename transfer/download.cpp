#include "transfer/download.h"

#include <vector>

#include "res/texts.h"
#include "transfer/error_text.h"
#include "platform/image_file.h"

namespace tovan {
namespace {

// One run of the sequence: the image, the block buffer and the way out.
class Download {
public:
    Download(SerialLine& line, DownloadHooks& hooks) : line_(line), hooks_(hooks) {}

    DownloadOutcome run(const std::string& image_path);

private:
    DownloadOutcome end(DownloadResult result, int code, std::string message);
    DownloadOutcome end_after_progress(DownloadResult result, int code, std::string message);
    int fill_sectors(std::size_t& at, std::uint32_t count, std::size_t size);
    DownloadOutcome image_read_failure();
    int send_unit(const Unit& unit, DownloadResult write_failure, DownloadOutcome& outcome);
    int check_stop(DownloadOutcome& outcome);
    int cut_short(DownloadOutcome& outcome);

    SerialLine& line_;
    DownloadHooks& hooks_;
    ImageFile image_;
    std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlockWire);
    std::uint64_t bytes_sent_ = 0;
    std::uint64_t bytes_accepted_ = 0;
    unsigned unit_ = 0;  // the unit being sent, or the last one sent
};

DownloadOutcome Download::end(DownloadResult result, int code, std::string message)
{
    if (!message.empty())
        hooks_.message(message);
    DownloadOutcome outcome;
    outcome.result = result;
    outcome.error_code = code;
    outcome.message = std::move(message);
    outcome.bytes_sent = bytes_sent_;
    outcome.bytes_accepted = bytes_accepted_;
    outcome.unit = unit_;
    hooks_.finished(outcome);
    return outcome;
}

DownloadOutcome Download::end_after_progress(DownloadResult result, int code, std::string message)
{
    hooks_.progress_done();
    return end(result, code, std::move(message));
}

// Reads `count` pieces of `size` image bytes straight into their places in
// the block buffer from `at` on, in one scattered read, then seals each with
// its CRC.
int Download::fill_sectors(std::size_t& at, std::uint32_t count, std::size_t size)
{
    if (image_.read_pieces(block_.data() + at, count, size, size + 2) != 0)
        return -1;
    for (std::uint32_t i = 0; i < count; ++i)
        hooks_.image_read(block_.data() + at + i * (size + 2), size);
    for (std::uint32_t i = 0; i < count; ++i)
        at += seal_sector(block_.data() + at, size);
    return 0;
}

DownloadOutcome Download::image_read_failure()
{
    if (image_.truncated())
        return end_after_progress(DownloadResult::ImageReadFailed, 0, text::kImageTruncated);
    return end_after_progress(DownloadResult::ImageReadFailed, image_.last_error(),
                              format_error(text::kImageReadFailed, image_.last_error()));
}

// Writes one unit in one write, waits until it has left the host, and checks
// the reply: 0 to go on, or -1 with the outcome of the way out.
int Download::send_unit(const Unit& unit, DownloadResult write_failure, DownloadOutcome& outcome)
{
    unit_ = unit.index;
    // The reply window starts once the unit has left the host, not when a
    // driver's buffers took it: a drain that fails is a failed write.
    if (line_.write(unit.data, unit.size) != 0 || line_.drain() != 0) {
        if (line_.stopped())
            return cut_short(outcome);
        const int code = line_.last_error();
        outcome = end_after_progress(write_failure, code, format_error(text::kWriteFailed, code));
        return -1;
    }
    hooks_.unit_written(unit);
    if (unit.kind != UnitKind::StartFrame)
        bytes_sent_ += unit.size;
    ReplyResult reply;
    if (check_reply(line_, hooks_, reply) != 0) {
        if (line_.stopped())
            return cut_short(outcome);
        hooks_.progress_done();
        outcome.result = reply.status == ReplyResult::Status::Refused  ? DownloadResult::Refused
                         : reply.status == ReplyResult::Status::NoReply ? DownloadResult::NoReply
                                                                        : DownloadResult::PortReadFailed;
        outcome.error_code = reply.error_code;
        outcome.refusal_code = reply.refusal_code;
        outcome.message = reply_failure_text(reply);
        outcome.bytes_sent = bytes_sent_;
        outcome.bytes_accepted = bytes_accepted_;
        outcome.unit = unit_;
        hooks_.finished(outcome);
        return -1;
    }
    if (unit.kind != UnitKind::StartFrame)
        bytes_accepted_ += unit.size;
    hooks_.unit_accepted(unit);
    return 0;
}

// The lines' stop cut the unit on the wire short: the download ends
// interrupted after the last unit answered. -1 with the outcome.
int Download::cut_short(DownloadOutcome& outcome)
{
    if (unit_ > 0)
        --unit_;
    outcome = end_after_progress(DownloadResult::Interrupted, 0, {});
    return -1;
}

// Ends the download when the front end asks it to stop: 0 to go on, or -1
// with the outcome.
int Download::check_stop(DownloadOutcome& outcome)
{
    if (!hooks_.stop_requested())
        return 0;
    outcome = end_after_progress(DownloadResult::Interrupted, 0, {});
    return -1;
}

DownloadOutcome Download::run(const std::string& image_path)
{
    if (image_.open(image_path) != 0)
        return end(DownloadResult::ImageOpenFailed, image_.last_error(), text::kFileOpenFailed);
    std::uint64_t length = 0;
    if (image_.length(length) != 0)
        return end(DownloadResult::ImageOpenFailed, image_.last_error(), text::kFileOpenFailed);
    const auto layout = layout_for(length);
    if (!layout)
        return end(DownloadResult::ImageTooLarge, 0, text::kImageTooLarge);

    hooks_.started(*layout);
    DownloadOutcome outcome;

    const auto frame = make_start_frame(*layout);
    if (send_unit({UnitKind::StartFrame, 0, frame.data(), frame.size()},
                  DownloadResult::StartWriteFailed, outcome) != 0)
        return outcome;

    for (std::uint32_t k = 0; k < layout->blocks; ++k) {
        if (check_stop(outcome) != 0)
            return outcome;
        std::size_t at = 0;
        if (fill_sectors(at, kSectorsPerBlock, kSectorData) != 0)
            return image_read_failure();
        hooks_.step();
        if (send_unit({UnitKind::DataBlock, k + 1, block_.data(), at},
                      DownloadResult::BlockWriteFailed, outcome) != 0)
            return outcome;
    }

    if (check_stop(outcome) != 0)
        return outcome;
    std::size_t at = 0;
    if (fill_sectors(at, layout->tail_sectors, kSectorData) != 0 ||
        fill_sectors(at, 1, layout->partial) != 0)
        return image_read_failure();
    if (std::string changed = hooks_.image_changed(); !changed.empty())
        return end_after_progress(DownloadResult::ImageReadFailed, 0, std::move(changed));
    hooks_.step();
    if (send_unit({UnitKind::TailBlock, layout->blocks + 1, block_.data(), at},
                  DownloadResult::BlockWriteFailed, outcome) != 0)
        return outcome;

    const unsigned waits = layout->settling_waits();
    for (unsigned i = 0; i < waits; ++i) {
        if (check_stop(outcome) != 0)
            return outcome;
        hooks_.settle(i, waits, kSettleMs);
        hooks_.step();
    }
    // A stop may have cut the last wait short.
    if (check_stop(outcome) != 0)
        return outcome;
    hooks_.progress_done();
    hooks_.completed();
    return end(DownloadResult::Completed, 0, {});
}

}  // namespace

int check_reply(SerialLine& line, DownloadHooks& hooks, ReplyResult& result)
{
    result = read_reply(line, &hooks);
    if (result.status == ReplyResult::Status::Accepted)
        return 0;
    if (result.status == ReplyResult::Status::ReadFailed && line.stopped())
        return -1;
    hooks.message(reply_failure_text(result));
    if (result.status == ReplyResult::Status::ReadFailed)
        line.close();
    return -1;
}

DownloadOutcome run_download(SerialLine& line, const std::string& image_path, DownloadHooks& hooks)
{
    Download download(line, hooks);
    return download.run(image_path);
}

}  // namespace tovan
