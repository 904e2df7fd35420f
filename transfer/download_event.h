// What the download sequence tells its front end: one event at a time, in
// order, on the thread running the download, which goes on only once the
// observer has returned. So a message and the completion box are shown (and
// closed) before the sequence goes on, and a wrapper that carries every event
// elsewhere forwards them all by construction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "transfer/protocol.h"

namespace tovan {

enum class DownloadResult {
    Completed,
    ImageOpenFailed,   // nothing sent, no progress shown
    ImageTooLarge,     // nothing sent, no progress shown
    ImageReadFailed,   // the image failed, came back short or changed mid-transfer
    StartWriteFailed,  // the start frame was not written
    BlockWriteFailed,  // a data block or the tail block was not written
    Refused,           // the device refused (refusal_code)
    NoReply,           // five attempts brought no reply
    PortReadFailed,    // reading the reply failed; the port has been closed
    // Bytes came after the reply to `unit`, before the next unit went out or
    // around the settling waits: without a sequence number the replies may
    // be one behind, and an accept read may have stood for a refusal.
    StrayReply,
    // The front end asked to stop: every unit sent whole was answered; where
    // the lines' stop cut the unit on the wire short (Windows), `unit` is the
    // last one answered before it.
    Interrupted,
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::Completed;
    int error_code = 0;              // the platform's code, where one failed
    std::uint16_t refusal_code = 0;  // Refused
    // Bytes that answered no unit: StrayReply, those found waiting; NoReply,
    // those that came but made no reply frame.
    std::size_t stray_bytes = 0;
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

namespace event {

// Progress. The image is open and laid out; nothing is sent yet. Progress
// runs from 0 to layout.step_range().
struct Started {
    ImageLayout layout;
};
// One step: before every block write and after every settling wait.
struct Step {};
// Settling wait `index` of `count`, of `ms` milliseconds, begins; the
// download's settling-wait role waits it out right after.
struct Settle {
    unsigned index = 0;
    unsigned count = 0;
    unsigned ms = 0;
};
// The progress display ends; on every way out after Started.
struct ProgressDone {};

// The wire. A unit went out whole in one write.
struct UnitWritten {
    Unit unit;
};
// The device accepted a unit.
struct UnitAccepted {
    Unit unit;
};
// One read of a reply check: the bytes it delivered, or its failure.
struct ReplyRead {
    const std::uint8_t* frame = nullptr;
    std::size_t delivered = 0;
    bool failed = false;
};

// A message for the user, shown (and closed) before the sequence goes on.
struct Message {
    std::string text;
};

// The outcome. The download completed: the completion box, shown (and
// closed) before the sequence goes on.
struct Completed {};
// The sequence is over; the image file is closed right after this.
struct Finished {
    DownloadOutcome outcome;
};

}  // namespace event

using DownloadEvent = std::variant<event::Started, event::Step, event::Settle, event::ProgressDone,
                                   event::UnitWritten, event::UnitAccepted, event::ReplyRead, event::Message,
                                   event::Completed, event::Finished>;

// The front end's side of a download.
class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;
    // On the thread running the download, with no lock of the sequence held.
    // It may block (a message box waits for the user): the sequence, and the
    // device between its units, wait for it.
    virtual void notify(const DownloadEvent& event) = 0;
};

// Handles the events it has a function for and ignores the rest, given one
// taking `const auto&`: std::visit(OnEvent{...}, event).
template <class... Handle>
struct OnEvent : Handle... {
    using Handle::operator()...;
};
// Spelled out for compilers without deduction from an aggregate's initializer
// (clang 14, which builds the fuzz targets).
template <class... Handle>
OnEvent(Handle...) -> OnEvent<Handle...>;

}  // namespace tovan
