// The download sequence: one implementation for every front end. It opens the
// image, writes the start frame, every data block and the tail block, checks
// the reply after each, waits the settling time, and reports through hooks.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/protocol.h"
#include "transfer/reply_check.h"
#include "platform/serial_line.h"

namespace tovan {

enum class DownloadResult {
    Completed,
    ImageOpenFailed,   // nothing sent, no progress shown
    ImageTooLarge,     // nothing sent, no progress shown
    ImageReadFailed,   // the image failed or came back short mid-transfer
    StartWriteFailed,  // the start frame was not written
    BlockWriteFailed,  // a data block or the tail block was not written
    Refused,           // the device refused (refusal_code)
    NoReply,           // five attempts brought no reply
    PortReadFailed,    // reading the reply failed; the port has been closed
    // The front end asked to stop: every unit sent whole was answered; where
    // the lines' stop cut the unit on the wire short (Windows), `unit` is the
    // last one answered before it.
    Interrupted,
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::Completed;
    int error_code = 0;              // the platform's code, where one failed
    std::uint16_t refusal_code = 0;  // Refused
    std::string message;             // what the user was told; empty on success
    std::uint64_t bytes_sent = 0;    // after the start frame, CRCs included
    std::uint64_t bytes_accepted = 0;  // of those, in blocks the device accepted
    // The unit the download ended at (0 the start frame, k the k-th block):
    // the one that failed or was refused; else the last one sent.
    unsigned unit = 0;
};

// A unit of the download: the start frame (index 0), data blocks and the tail
// block (index 1 and up, in order).
enum class UnitKind { StartFrame, DataBlock, TailBlock };

struct Unit {
    UnitKind kind = UnitKind::StartFrame;
    unsigned index = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// What a front end shows. Every call comes on the thread running the download.
// The calls with empty defaults are for front ends that trace the wire.
class DownloadHooks : public ReplyObserver {
public:
    // The image is open and laid out; nothing is sent yet. Progress runs from
    // 0 to layout.step_range().
    virtual void started(const ImageLayout& layout) = 0;
    // One step: before every block write and after every settling wait.
    virtual void step() = 0;
    // Settling wait `index` of `count`: must wait `ms` milliseconds.
    virtual void settle(unsigned index, unsigned count, unsigned ms) = 0;
    // The progress display ends; on every way out after started().
    virtual void progress_done() = 0;
    // A message for the user, shown (and closed) before the sequence goes on.
    virtual void message(const std::string& text) = 0;
    // The download completed: the completion box.
    virtual void completed() = 0;
    // The sequence is over; the image file is closed right after this.
    virtual void finished(const DownloadOutcome& outcome) = 0;

    // A unit went out whole in one write.
    virtual void unit_written(const Unit&) {}
    // The device accepted a unit.
    virtual void unit_accepted(const Unit&) {}
    // One read of a reply check.
    void reply_read(const std::uint8_t*, std::size_t, bool) override {}
    // Asked before every unit after the start frame and around every settling
    // wait: true ends the download there as Interrupted. Only the lines' stop
    // (platform/line_stop.h) ends one mid-unit.
    virtual bool stop_requested() { return false; }
    // The image's bytes as they are read, in file order, for a front end that
    // checks the image against a digest taken before.
    virtual void image_read(const std::uint8_t*, std::size_t) {}
    // Asked once the whole image is read, before the tail block goes out: a
    // message ends the download as ImageReadFailed (the image changed), so a
    // device never completes with a mixed image.
    virtual std::string image_changed() { return {}; }
};

inline constexpr unsigned kSettleMs = 15000;

// Reads the reply to the unit just written. On anything but an accept the
// user is told why, and after a failed read the port is closed; a read that
// the lines' stop cut short is neither. 0 or -1.
int check_reply(SerialLine& line, DownloadHooks& hooks, ReplyResult& result);

DownloadOutcome run_download(SerialLine& line, const std::string& image_path, DownloadHooks& hooks);

}  // namespace tovan
