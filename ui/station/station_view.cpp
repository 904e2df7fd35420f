/*
 * Turns station events into what the window's controls and slot tiles show. An event enters
 * through show(), which updates the slot's SlotState, then its tile, or hands over to a method for
 * the image, the log or the notice line. The slot states outlive a tile's current text and answer
 * the window's questions about devices still busy or still plugged in. Once halted_ is set it
 * stays until reset(), so slots added or emptied later are told the same reason. A new run needs
 * reset() before its first event.
 */
#include "ui/station/station_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/system_error.h"
#include "res/station_texts.h"
#include "station/failure_hint.h"
#include "text/text_fill.h"
#include "ui/kit/message_box.h"
#include "ui/station/station_layout.h"

namespace tovan::station_ui {

namespace {

constexpr kit::Colour kWhite{0xff, 0xff, 0xff};
constexpr kit::Colour kMatchGreen{0x2e, 0x7d, 0x32};
constexpr kit::Colour kDiffersRed{0xc6, 0x28, 0x28};
constexpr int kShaShownDigits = 12;
constexpr int kShaMarkPoints = 10;
// In pixels: around the mark's words, and between the top part's controls.
constexpr int kShaMarkPadding = 6;
constexpr int kGap = 8;

// With 5 failed, 2 of them interrupted, the line shows 3 failed and 2 interrupted. The subtraction
// counts on interrupted being no greater than failed.
std::string tally_text(const station::Tally& tally)
{
    char per_hour[32];
    std::snprintf(per_hour, sizeof per_hour, "%.1f", tally.per_hour);
    // The interrupted are counted among the failed; the window tells them apart.
    return fill_text(text::kStationTally,
                     {std::to_string(tally.completed), std::to_string(tally.failed - tally.interrupted),
                      std::to_string(tally.interrupted), per_hour});
}

}  // namespace

StationView::StationView(kit::Dialog& window) : window_(window)
{
    // The tiles are made once and the vector does not grow afterwards, so the pointers tile()
    // hands out stay valid. A run only shows, places and hides them.
    for (std::size_t slot = 0; slot < kMaxTiles; ++slot)
        tiles_.emplace_back(window, slot);
}

void StationView::reset()
{
    for (SlotTile& tile : tiles_)
        tile.hide();
    // ports_with_device() is empty from here on. StationWindow therefore reads it as a run ends,
    // before the next start resets the view.
    slots_.clear();
    halted_ = nullptr;
    window_.SetItemText(kIdImageInfo, text::kStationImageUnknown);
    window_.SetItemText(kIdShaShort, "");
    window_.SetItemText(kIdShaFull, "");
    // The text must be emptied, not just hidden: place_top() and image_failed() take an empty text
    // to mean that there is no mark.
    window_.SetItemText(kIdShaMark, "");
    window_.ShowItem(kIdShaMark, false);
    window_.SetItemText(kIdTally, tally_text({}));
    window_.SetItemText(kIdLogHead, "");
    // Left at the last run's number, this would make show_log_head() drop the heads of a run whose
    // records are numbered lower.
    log_head_seq_ = 0;
    window_.SetItemFont(kIdShaShort, 14, true);
    window_.SetItemFont(kIdTally, 12, true);
    window_.SetItemFont(kIdShaMark, kShaMarkPoints, true);
    // With the mark's text empty, this gives the notice line its full width back.
    place_top();
}

void StationView::layout()
{
    place_top();
    place_tiles();
}

// The mark sized from its words, right-aligned under Stop; the notice line
// reaches the window's right edge, or the mark where the mark comes down to it.
void StationView::place_top()
{
    const kit::Size client = window_.GetClientSize();
    const int margin = window_.GetItemRect(kIdImageInfo).x;
    kit::Rect notice = window_.GetItemRect(kIdNotice);
    // The width is worked out afresh on each call, so a line once shortened for the mark grows
    // again. The image line's left edge serves as the right margin too: a client 800 wide with
    // margin and notice.x at 10 gives 780.
    notice.cx = client.cx - margin - notice.x;
    const std::string mark_words = window_.GetItemText(kIdShaMark);
    if (!mark_words.empty()) {
        // Only the horizontal span from Start's left edge to Stop's right edge is used; y and
        // height stay 0.
        const kit::Rect buttons{window_.GetItemRect(kIdStart).x, 0,
                                window_.GetItemRect(kIdStop).right() - window_.GetItemRect(kIdStart).x, 0};
        const kit::Size words = window_.MeasureText(mark_words, buttons.cx, kShaMarkPoints, true);
        kit::Rect mark = window_.GetItemRect(kIdShaMark);
        // The mark is never narrower than the two buttons. With buttons from 600 to 760 and words
        // 170 by 20, the width is max(160, 182) = 182, the height 26 and the left edge 760 - 182 =
        // 578.
        mark.cx = std::max(buttons.cx, words.cx + 2 * kShaMarkPadding);
        mark.cy = words.cy + kShaMarkPadding;
        mark.x = buttons.right() - mark.cx;
        window_.MoveItem(kIdShaMark, mark);
        // The notice line gives way only if the mark reaches below its top. With the mark at 578
        // and notice.x at 10, the width becomes 578 - 8 - 10 = 560.
        if (mark.bottom() > notice.y)
            notice.cx = mark.x - kGap - notice.x;
    }
    window_.MoveItem(kIdNotice, notice);
}

// The slots in use in a grid under the top part, filling the window.
void StationView::place_tiles()
{
    const kit::Size client = window_.GetClientSize();
    const int margin = window_.GetItemRect(kIdImageInfo).x;
    // The grid begins under the lowest of three controls: bottoms at 90, 110 and 100 give 110 + 8
    // = 118. A client 600 high with a margin of 10 then leaves 472 for the tiles.
    const int top = std::max({window_.GetItemRect(kIdTally).bottom(), window_.GetItemRect(kIdNotice).bottom(),
                              window_.GetItemRect(kIdLogHead).bottom()}) +
                    kGap;
    // The slots this run has added (the engine adds none past the tiles).
    const std::size_t in_use = std::min(slots_.size(), tiles_.size());
    const TileGrid grid = tile_grid(in_use, {margin, top, client.cx - 2 * margin, client.cy - margin - top});
    for (std::size_t slot = 0; slot < in_use; ++slot)
        tiles_[slot].place(grid.place(slot));
}

// A slot number past the tiles is no error here; callers test for null and skip the tile.
SlotTile* StationView::tile(std::size_t slot) { return slot < tiles_.size() ? &tiles_[slot] : nullptr; }

StationView::SlotState& StationView::slot_state(std::size_t slot)
{
    // Growing to slot + 1 fills skipped numbers with default states, which place_tiles() counts as
    // in use. Growth can move the states, so a reference returned earlier must not be kept across
    // calls.
    if (slots_.size() <= slot)
        slots_.resize(slot + 1);
    return slots_[slot];
}

void StationView::notice(const std::string& text) { window_.SetItemText(kIdNotice, text); }

// The at_end flag lifts the check on order, not the one on an empty head. After head 7, head 6
// from a finished device is dropped, while head 6 from the station's end would be shown.
void StationView::show_log_head(const station::LogHead& head, bool at_end)
{
    // Two devices ending together may be shown in the other order than their
    // records were written: an older head never replaces a newer one.
    if (head.sha256.empty() || (!at_end && head.seq < log_head_seq_))
        return;
    log_head_seq_ = head.seq;
    window_.SetItemText(kIdLogHead, fill_text(text::kStationLogHead, {std::to_string(head.seq), head.sha256}));
}

std::size_t StationView::on_the_wire() const
{
    // A slot counts from Plugged to Finished. The window asks the operator before stopping when
    // this is above 0.
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const SlotState& slot) { return slot.on_wire; }));
}

std::vector<std::string> StationView::ports_with_device() const
{
    // A finished device is still listed until Removed arrives. The window passes the list to the
    // next run as the ports awaiting removal.
    std::vector<std::string> ports;
    for (const SlotState& slot : slots_) {
        if (slot.occupied)
            ports.push_back(slot.port);
    }
    return ports;
}

// The first reason stands: a failed log is not hidden by the stop it leads to.
void StationView::halt(const char* why)
{
    // The pointer is kept, not a copy of the text, so the reason must outlive the run; the callers
    // pass fixed texts.
    if (!halted_)
        halted_ = why;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        // An occupied slot keeps what its tile says about the device, and the Removed handler
        // gives it the reason later. The tile gets halted_ rather than the argument, so an earlier
        // reason is not overwritten.
        if (!slots_[slot].occupied)
            if (SlotTile* t = tile(slot))
                t->halted(halted_);
    }
}

// Called once the run's waiting events have been shown. After a failed log or a changed image the
// tiles keep that reason.
void StationView::stopped() { halt(text::kTileHaltedStopped); }

// The operator must mend the log before any further device: the reason, in
// the system's words with its code, or why the file was refused as the log,
// and the log's path go in a box.
void StationView::log_failed(const station::event::Notice& failed)
{
    // The notice line and the tiles are set before the box opens, so the window behind it already
    // shows the failure.
    notice(fill_text(text::kStationLogFailed, {failed.log}));
    halt(text::kTileHaltedLog);
    switch (failed.refusal) {
    case FailureCause::LogIsImage:
        kit::message_box(fill_text(text::kStationLogIsImageBox, {failed.log}));
        break;
    case FailureCause::LogNotALog:
        kit::message_box(fill_text(text::kStationLogNotOursBox, {failed.log}));
        break;
    // The two refusals above have texts of their own; any other cause is told by its system error.
    default:
        kit::message_box(fill_text(text::kStationLogFailedBox, {failed.log, error_description(failed.error),
                                                               std::to_string(failed.error)}));
        break;
    }
}

// Every device after would fail: the image must be put right and the station
// started again. The system's words and code go in the box where there are some.
void StationView::image_changed(const station::event::Notice& changed)
{
    notice(fill_text(text::kStationImageChanged, {changed.image}));
    halt(text::kTileHaltedImage);
    // An error of 0 means the system gave no reason, and the box's second value is then empty.
    const std::string detail =
        changed.error == 0
            ? std::string()
            : fill_text(text::kStationSystemError,
                        {error_description(changed.error), std::to_string(changed.error)});
    kit::message_box(fill_text(text::kStationImageChangedBox, {changed.image, detail}));
}

void StationView::image_checked(const station::event::ImageChecked& checked)
{
    const std::string hex = sha256_hex(checked.sha256);
    window_.SetItemText(kIdImageInfo,
                        fill_text(text::kStationImageInfo, {checked.name, std::to_string(checked.length)}));
    window_.SetItemText(kIdShaShort, hex.substr(0, kShaShownDigits));
    window_.SetItemText(kIdShaFull, hex);
    // An empty image is always told in the notice line. The mark says so only where no SHA-256 was
    // expected; otherwise it shows the comparison below.
    if (checked.length == 0) {
        notice(fill_text(text::kStationEmptyImage, {checked.name}));
        if (!checked.expected) {
            window_.SetItemText(kIdShaMark, text::kStationEmptyMark);
            window_.SetItemColours(kIdShaMark, kDiffersRed, kWhite);
            window_.ShowItem(kIdShaMark, true);
        }
    }
    if (!checked.expected)
        return;
    window_.SetItemText(kIdShaMark, checked.matches ? text::kStationShaMatches : text::kStationShaDiffers);
    window_.SetItemColours(kIdShaMark, checked.matches ? kMatchGreen : kDiffersRed, kWhite);
    window_.ShowItem(kIdShaMark, true);
    // The mark's words have just changed, so its size and the room left for the notice line must
    // be worked out again.
    place_top();
}

void StationView::image_failed(const station::event::ImageFailed& failed)
{
    // A SHA-256 that differs has its mark already; any other refusal gets one.
    if (window_.GetItemText(kIdShaMark).empty()) {
        window_.SetItemText(kIdShaMark, text::kStationImageRefused);
        window_.SetItemColours(kIdShaMark, kDiffersRed, kWhite);
        window_.ShowItem(kIdShaMark, true);
        place_top();
    }
    // A SHA-256 that differs is said in the window's words; any other
    // refusal in the image check's, which are the desktop utility's.
    if (failed.other_sha256)
        notice(text::kStationShaRefused);
    else
        notice(fill_text(text::kStationImageFailed, {failed.image, failed.message}));
}

void StationView::progress(SlotTile& tile, const DownloadEvent& event)
{
    // The last handler takes the remaining kinds and does nothing. StationWindow posts only
    // Started and Step, so showing another kind needs a handler here and a change to its filter.
    std::visit(OnEvent{
                   [&](const tovan::event::Started& started) { tile.sending(started.layout); },
                   [&](const tovan::event::Step&) { tile.step(); },
                   [](const auto&) {},
               },
               event);
}

void StationView::show(const station::StationEvent& event)
{
    namespace ev = station::event;
    // Handlers update slot_state() outside this helper, so a slot without a tile is still counted.
    const auto on_tile = [this](std::size_t slot, const auto& act) {
        if (SlotTile* t = tile(slot))
            act(*t);
    };
    // There is no catch-all handler, so a new event type does not compile until it is handled
    // here.
    std::visit(OnEvent{
                   [&](const ev::ImageChecked& e) { image_checked(e); },
                   [&](const ev::ImageFailed& e) { image_failed(e); },
                   [&](const ev::PortsRefused& e) {
                       // A limit other than 0 means too many ports; 0 means that a port was given
                       // twice.
                       notice(e.limit != 0 ? fill_text(text::kStationTooManyPorts, {std::to_string(e.limit)})
                                           : text::kStationPortsTwice);
                   },
                   [&](const ev::SlotAdded& e) {
                       // The state comes first because place_tiles() counts slots_. The whole grid
                       // is laid out again, since one more slot can change every tile's place.
                       slot_state(e.slot).port = e.port;
                       on_tile(e.slot, [&](SlotTile& t) { t.added(e.port); });
                       place_tiles();
                       if (halted_)
                           on_tile(e.slot, [&](SlotTile& t) { t.halted(halted_); });
                   },
                   [&](const ev::Plugged& e) {
                       // The two flags end apart: on_wire at Finished, occupied at Removed.
                       slot_state(e.slot).on_wire = slot_state(e.slot).occupied = true;
                       on_tile(e.slot, [&](SlotTile& t) { t.plugged(e.identity); });
                   },
                   [&](const ev::Progress& e) { on_tile(e.slot, [&](SlotTile& t) { progress(t, e.event); }); },
                   [&](const ev::Settling& e) {
                       on_tile(e.slot, [&](SlotTile& t) { t.storing(e.index, e.count, e.left_ms); });
                   },
                   [&](const ev::SlotMessage& e) {
                       // How a download ended short is told by the tile's end.
                       if (e.about == ev::SlotMessage::About::PortBusy)
                           on_tile(e.slot, [&](SlotTile& t) { t.port_busy(e.holders); });
                   },
                   [&](const ev::Finished& e) {
                       show_log_head(e.log_head, false);
                       slot_state(e.slot).on_wire = false;
                       on_tile(e.slot, [&](SlotTile& t) { t.finished(e.result); });
                   },
                   [&](const ev::RemoveDevice& e) {
                       // Only occupied is set, so a device with no Plugged in this run is listed
                       // as still in its port but not counted as on the wire.
                       slot_state(e.slot).occupied = true;
                       on_tile(e.slot, [](SlotTile& t) { t.remove_device(); });
                   },
                   [&](const ev::Removed& e) {
                       // The port is empty now, so a halted station's reason, which halt() held
                       // back while the device was in, can go on the tile.
                       slot_state(e.slot).occupied = false;
                       on_tile(e.slot, [this](SlotTile& t) {
                           t.removed();
                           if (halted_)
                               t.halted(halted_);
                       });
                   },
                   [&](const ev::TallyChanged& e) { window_.SetItemText(kIdTally, tally_text(e.tally)); },
                   [&](const ev::Notice& e) {
                       // Only LogFailed and ImageChanged halt the tiles and open a box; the other
                       // cases just replace the notice line.
                       switch (e.about) {
                       case ev::Notice::About::LogReopened:
                           notice(fill_text(text::kStationLogReopened, {e.log}));
                           break;
                       case ev::Notice::About::LogFailed:
                           log_failed(e);
                           break;
                       case ev::Notice::About::ImageChanged:
                           image_changed(e);
                           break;
                       case ev::Notice::About::MatchNotUsb:
                           notice(fill_text(text::kStationMatchNotUsb, {e.port, e.pattern}));
                           break;
                       case ev::Notice::About::MatchesNothing:
                           notice(fill_text(text::kStationMatchesNothing, {e.pattern}));
                           break;
                       case ev::Notice::About::PortHeld:
                           // holders_text() takes a list, so the single holder is wrapped in one.
                           notice(fill_text(text::kStationPortHeld,
                                            {e.port, station::holders_text({e.holder})}));
                           break;
                       case ev::Notice::About::BeyondLimit:
                           notice(fill_text(text::kStationBeyondLimit, {std::to_string(e.limit), e.port}));
                           break;
                       }
                   },
                   [&](const ev::Stopping&) { notice(text::kStationFinishing); },
                   [&](const ev::Ended& e) { show_log_head(e.log_head, true); },
               },
               event);
}

}  // namespace tovan::station_ui
