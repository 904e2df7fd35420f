// The download sequence: one implementation for every front end. It opens the
// image, writes the start frame, every data block and the tail block, checks
// the reply after each, and waits the settling time. Its front end takes part
// by role: an observer sees every event, a stop token ends it between units,
// a settling wait waits on the download's thread, and an image check holds
// the bytes read to the image as it was checked.
#pragma once
#include <functional>
#include <string>

#include "transfer/download_event.h"
#include "transfer/image_check.h"
#include "transfer/reply_check.h"
#include "transfer/stop_token.h"
#include "platform/serial_line.h"

namespace tovan {

inline constexpr unsigned kSettleMs = 15000;

// Waits out one settling wait, on the thread running the download, right
// after its Settle event; it may end early once a stop is requested.
using SettleWait = std::function<void(const event::Settle& wait)>;

// What the image's bytes are checked against as the download reads them.
// Bytes that are not the image checked end the download as ImageReadFailed
// before the tail block goes out, so a device never completes with a mixed
// image.
struct ImageCheck {
    enum Source {
        None,
        Given,         // `digest`, taken by the front end before
        TakenAtStart,  // taken by the download itself, before the start frame
    };
    Source source = None;
    ImageDigest digest = {};
    // What the user is told of a changed image, from the SHA-256 of the bytes
    // read and of the image checked; null for text::kImageChanged.
    std::string (*changed_text)(const Sha256Digest& read, const Sha256Digest& checked) = nullptr;
};

// A download's collaborators. The stop is asked before every unit after the
// start frame and around every settling wait: a yes ends the download there
// as Interrupted. Only the lines' stop (platform/line_stop.h) ends one
// mid-unit.
struct DownloadRoles {
    DownloadObserver& observer;
    StopToken stop = {};
    SettleWait settle = {};
    ImageCheck image = {};
};

// Reads the reply to the unit just written, each read told to `observer`. On
// anything but an accept the user is told why, and after a failed read the
// port is closed; a read that the lines' stop cut short is neither. 0 or -1.
[[nodiscard]] int check_reply(SerialLine& line, DownloadObserver& observer, ReplyResult& result);

[[nodiscard]] DownloadOutcome run_download(SerialLine& line, const std::string& image_path, const DownloadRoles& roles);

}  // namespace tovan
