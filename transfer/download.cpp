#include "transfer/download.h"

#include <optional>
#include <vector>

#include "res/texts.h"
#include "transfer/error_text.h"
#include "platform/awake_hold.h"
#include "platform/image_file.h"

namespace tovan {
namespace {

// The outcome of an image that failed its check.
DownloadResult result_of(const Failure& failure)
{
    switch (failure.cause) {
    case FailureCause::ImageOpen: return DownloadResult::ImageOpenFailed;
    case FailureCause::ImageTooLarge: return DownloadResult::ImageTooLarge;
    default: return DownloadResult::ImageReadFailed;
    }
}

// Tells an observer every read of a reply check.
class ReplyReads : public ReplyObserver {
public:
    explicit ReplyReads(DownloadObserver& observer) : observer_(observer) {}
    void reply_read(const std::uint8_t* frame, std::size_t delivered, bool failed) override
    {
        observer_.notify(event::ReplyRead{frame, delivered, failed});
    }

private:
    DownloadObserver& observer_;
};

// One run of the sequence: the image, the block buffer and the way out.
class Download {
public:
    Download(SerialLine& line, const DownloadRoles& roles) : line_(line), roles_(roles) {}

    DownloadOutcome run(const std::string& image_path);

private:
    void tell(const DownloadEvent& event) { roles_.observer.notify(event); }
    DownloadOutcome outcome_of(DownloadResult result) const;
    DownloadOutcome finish(DownloadOutcome outcome);
    DownloadOutcome end(DownloadResult result, int code, std::string message);
    DownloadOutcome end_after_progress(DownloadResult result, int code, std::string message);
    int watch_image(const std::string& image_path, DownloadOutcome& outcome);
    int fill_sectors(std::size_t& at, std::uint32_t count, std::size_t size);
    DownloadOutcome image_read_failure();
    int check_unchanged(DownloadOutcome& outcome);
    int send_unit(const Unit& unit, DownloadResult write_failure, DownloadOutcome& outcome);
    int check_stop(DownloadOutcome& outcome);
    int check_line_clear(DownloadOutcome& outcome);
    int cut_short(DownloadOutcome& outcome);

    SerialLine& line_;
    const DownloadRoles& roles_;
    ImageFile image_;
    std::optional<ImageWatch> watch_;
    std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlockWire);
    std::uint64_t bytes_sent_ = 0;
    std::uint64_t bytes_accepted_ = 0;
    unsigned unit_ = 0;  // the unit being sent, or the last one sent
    unsigned tail_ = 0;  // the tail block's unit
};

// An outcome with where the download got to; the caller adds why it ended.
DownloadOutcome Download::outcome_of(DownloadResult result) const
{
    DownloadOutcome outcome;
    outcome.result = result;
    outcome.bytes_sent = bytes_sent_;
    outcome.bytes_accepted = bytes_accepted_;
    outcome.unit = unit_;
    return outcome;
}

DownloadOutcome Download::finish(DownloadOutcome outcome)
{
    tell(event::Finished{outcome});
    return outcome;
}

DownloadOutcome Download::end(DownloadResult result, int code, std::string message)
{
    if (!message.empty())
        tell(event::Message{message});
    DownloadOutcome outcome = outcome_of(result);
    outcome.error_code = code;
    outcome.message = std::move(message);
    return finish(std::move(outcome));
}

DownloadOutcome Download::end_after_progress(DownloadResult result, int code, std::string message)
{
    tell(event::ProgressDone{});
    return end(result, code, std::move(message));
}

// Sets up the image check: 0 to go on, or -1 with the outcome of an image
// that could not be read through for its digest.
int Download::watch_image(const std::string& image_path, DownloadOutcome& outcome)
{
    const ImageCheck& check = roles_.image;
    if (check.source == ImageCheck::Given)
        watch_.emplace(check.digest);
    if (check.source != ImageCheck::TakenAtStart)
        return 0;
    ImageDigest digest;
    Failure failure;
    if (check_image(image_path, &digest, failure) != 0) {
        outcome = end(result_of(failure), failure.code, failure.message);
        return -1;
    }
    watch_.emplace(digest);
    return 0;
}

// Reads `count` pieces of `size` image bytes straight into their places in
// the block buffer from `at` on, in one scattered read, then seals each with
// its CRC.
int Download::fill_sectors(std::size_t& at, std::uint32_t count, std::size_t size)
{
    if (image_.read_pieces(block_.data() + at, count, size, size + 2) != 0)
        return -1;
    if (watch_) {
        for (std::uint32_t i = 0; i < count; ++i)
            watch_->read(block_.data() + at + i * (size + 2), size);
    }
    for (std::uint32_t i = 0; i < count; ++i)
        at += seal_sector(block_.data() + at, size);
    return 0;
}

DownloadOutcome Download::image_read_failure()
{
    const Failure failure = read_failure(image_);
    return end_after_progress(DownloadResult::ImageReadFailed, failure.code, failure.message);
}

// Once the whole image is read: 0 when its bytes are the image checked (or
// none was), else -1 with the outcome.
int Download::check_unchanged(DownloadOutcome& outcome)
{
    if (!watch_)
        return 0;
    const auto read = watch_->changed();
    if (!read)
        return 0;
    const auto& words = roles_.image.changed_text;
    outcome = end_after_progress(DownloadResult::ImageReadFailed, 0,
                                 words ? words(*read, watch_->checked().sha256) : text::kImageChanged);
    return -1;
}

// Writes one unit in one write, waits until it has left the host, and checks
// the reply: 0 to go on, or -1 with the outcome of the way out.
int Download::send_unit(const Unit& unit, DownloadResult write_failure, DownloadOutcome& outcome)
{
    // The port setup emptied the line before the start frame; after it, each
    // unit goes out only onto a line with nothing left unread.
    if (unit.kind != UnitKind::StartFrame && check_line_clear(outcome) != 0)
        return -1;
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
    tell(event::UnitWritten{unit});
    if (unit.kind != UnitKind::StartFrame)
        bytes_sent_ += unit.size;
    ReplyResult reply;
    if (check_reply(line_, roles_.observer, reply) != 0) {
        if (line_.stopped())
            return cut_short(outcome);
        tell(event::ProgressDone{});
        const DownloadResult result = reply.status == ReplyResult::Status::Refused  ? DownloadResult::Refused
                                      : reply.status == ReplyResult::Status::NoReply ? DownloadResult::NoReply
                                                                                     : DownloadResult::PortReadFailed;
        DownloadOutcome failed = outcome_of(result);
        failed.error_code = reply.error_code;
        failed.refusal_code = reply.refusal_code;
        failed.stray_bytes = reply.unframed_bytes;
        failed.message = reply_failure_text(reply);
        outcome = finish(std::move(failed));
        return -1;
    }
    if (unit.kind != UnitKind::StartFrame)
        bytes_accepted_ += unit.size;
    tell(event::UnitAccepted{unit});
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
    if (!roles_.stop.requested())
        return 0;
    outcome = end_after_progress(DownloadResult::Interrupted, 0, {});
    return -1;
}

// Every reply read so far was one frame for one unit: bytes still waiting
// answer nothing that was asked, and the protocol has no sequence number to
// tell which reply stood for which unit. A device that sends them is never
// reported completed: 0 when nothing is waiting, else -1 with the outcome.
int Download::check_line_clear(DownloadOutcome& outcome)
{
    std::size_t waiting = 0;
    if (line_.waiting(waiting) != 0) {
        const int code = line_.last_error();
        line_.close();
        outcome = end_after_progress(DownloadResult::PortReadFailed, code,
                                     format_error(text::kLineStateFailed, code));
        return -1;
    }
    if (waiting == 0)
        return 0;
    tell(event::ProgressDone{});
    DownloadOutcome stray = outcome_of(DownloadResult::StrayReply);
    stray.stray_bytes = waiting;
    stray.message = stray_reply_text(unit_, tail_);
    tell(event::Message{stray.message});
    outcome = finish(std::move(stray));
    return -1;
}

DownloadOutcome Download::run(const std::string& image_path)
{
    ImageLayout layout;
    Failure failure;
    if (open_image(image_, image_path, layout, failure) != 0)
        return end(result_of(failure), failure.code, failure.message);
    DownloadOutcome outcome;
    if (watch_image(image_path, outcome) != 0)
        return outcome;

    tell(event::Started{layout});
    tail_ = layout.blocks + 1;

    const auto frame = make_start_frame(layout);
    if (send_unit({UnitKind::StartFrame, 0, frame.data(), frame.size()},
                  DownloadResult::StartWriteFailed, outcome) != 0)
        return outcome;

    for (std::uint32_t k = 0; k < layout.blocks; ++k) {
        if (check_stop(outcome) != 0)
            return outcome;
        std::size_t at = 0;
        if (fill_sectors(at, kSectorsPerBlock, kSectorData) != 0)
            return image_read_failure();
        tell(event::Step{});
        if (send_unit({UnitKind::DataBlock, k + 1, block_.data(), at},
                      DownloadResult::BlockWriteFailed, outcome) != 0)
            return outcome;
    }

    if (check_stop(outcome) != 0)
        return outcome;
    std::size_t at = 0;
    // A file longer than its length said (a /proc file says 0) is not sent cut short.
    if (fill_sectors(at, layout.tail_sectors, kSectorData) != 0 || fill_sectors(at, 1, layout.partial) != 0 ||
        image_.read_end() != 0)
        return image_read_failure();
    if (check_unchanged(outcome) != 0)
        return outcome;
    tell(event::Step{});
    if (send_unit({UnitKind::TailBlock, layout.blocks + 1, block_.data(), at},
                  DownloadResult::BlockWriteFailed, outcome) != 0)
        return outcome;

    // Bytes after the tail's reply are looked for before every settling wait
    // and after the last.
    const unsigned waits = layout.settling_waits();
    for (unsigned i = 0; i < waits; ++i) {
        if (check_stop(outcome) != 0 || check_line_clear(outcome) != 0)
            return outcome;
        const event::Settle wait{i, waits, kSettleMs};
        tell(wait);
        if (roles_.settle)
            roles_.settle(wait);
        tell(event::Step{});
    }
    // A stop may have cut the last wait short.
    if (check_stop(outcome) != 0 || check_line_clear(outcome) != 0)
        return outcome;
    tell(event::ProgressDone{});
    tell(event::Completed{});
    return end(DownloadResult::Completed, 0, {});
}

}  // namespace

int check_reply(SerialLine& line, DownloadObserver& observer, ReplyResult& result)
{
    ReplyReads reads(observer);
    result = read_reply(line, &reads);
    if (result.status == ReplyResult::Status::Accepted)
        return 0;
    if (result.status == ReplyResult::Status::ReadFailed && line.stopped())
        return -1;
    observer.notify(event::Message{reply_failure_text(result)});
    if (result.status == ReplyResult::Status::ReadFailed)
        line.close();
    return -1;
}

DownloadOutcome run_download(SerialLine& line, const std::string& image_path, const DownloadRoles& roles)
{
    // The settling waits above all: the device stores the image meanwhile.
    const AwakeHold awake(AwakeNeed::System);
    Download download(line, roles);
    return download.run(image_path);
}

}  // namespace tovan
