#include "ui/station/station_view.h"

#include <cstdio>

#include "res/station_texts.h"
#include "station/failure_hint.h"
#include "station/text_fill.h"
#include "ui/station/station_layout.h"

namespace tovan::station_ui {

namespace {

constexpr kit::Colour kWhite{0xff, 0xff, 0xff};
constexpr kit::Colour kMatchGreen{0x2e, 0x7d, 0x32};
constexpr kit::Colour kDiffersRed{0xc6, 0x28, 0x28};
constexpr int kShaShownDigits = 12;

std::string tally_text(const station::Tally& tally)
{
    char per_hour[32];
    std::snprintf(per_hour, sizeof per_hour, "%.1f", tally.per_hour);
    return station::fill_text(text::kStationTally,
                              {std::to_string(tally.completed), std::to_string(tally.failed), per_hour});
}

}  // namespace

StationView::StationView(kit::Dialog& window) : window_(window)
{
    for (std::size_t slot = 0; slot < kMaxTiles; ++slot)
        tiles_.emplace_back(window, slot);
}

void StationView::reset()
{
    for (SlotTile& tile : tiles_)
        tile.hide();
    window_.SetItemText(kIdImageInfo, text::kStationImageUnknown);
    window_.SetItemText(kIdShaShort, "");
    window_.SetItemText(kIdShaFull, "");
    window_.SetItemText(kIdShaMark, "");
    window_.ShowItem(kIdShaMark, false);
    window_.SetItemText(kIdTally, tally_text({}));
    window_.SetItemFont(kIdShaShort, 14, true);
    window_.SetItemFont(kIdTally, 12, true);
    window_.SetItemFont(kIdShaMark, 10, true);
}

SlotTile* StationView::tile(std::size_t slot) { return slot < tiles_.size() ? &tiles_[slot] : nullptr; }

void StationView::notice(const std::string& text) { window_.SetItemText(kIdNotice, text); }

void StationView::image_checked(const station::event::ImageChecked& checked)
{
    const std::string hex = sha256_hex(checked.sha256);
    window_.SetItemText(kIdImageInfo,
                        station::fill_text(text::kStationImageInfo, {checked.name, std::to_string(checked.length)}));
    window_.SetItemText(kIdShaShort, hex.substr(0, kShaShownDigits));
    window_.SetItemText(kIdShaFull, hex);
    if (!checked.expected)
        return;
    window_.SetItemText(kIdShaMark, checked.matches ? text::kStationShaMatches : text::kStationShaDiffers);
    window_.SetItemColours(kIdShaMark, checked.matches ? kMatchGreen : kDiffersRed, kWhite);
    window_.ShowItem(kIdShaMark, true);
}

void StationView::image_failed(const station::event::ImageFailed& failed)
{
    // A SHA-256 that differs has its mark already; any other refusal gets one.
    if (window_.GetItemText(kIdShaMark).empty()) {
        window_.SetItemText(kIdShaMark, text::kStationImageRefused);
        window_.SetItemColours(kIdShaMark, kDiffersRed, kWhite);
        window_.ShowItem(kIdShaMark, true);
    }
    // A SHA-256 that differs is said in the window's words; any other
    // refusal in the image check's, which are the desktop utility's.
    if (failed.other_sha256)
        notice(text::kStationShaRefused);
    else
        notice(station::fill_text(text::kStationImageFailed, {failed.image, failed.message}));
}

void StationView::progress(SlotTile& tile, const DownloadEvent& event)
{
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
    const auto on_tile = [this](std::size_t slot, const auto& act) {
        if (SlotTile* t = tile(slot))
            act(*t);
    };
    std::visit(OnEvent{
                   [&](const ev::ImageChecked& e) { image_checked(e); },
                   [&](const ev::ImageFailed& e) { image_failed(e); },
                   [&](const ev::PortsRefused& e) {
                       notice(e.limit != 0 ? station::fill_text(text::kStationTooManyPorts, {std::to_string(e.limit)})
                                           : text::kStationPortsTwice);
                   },
                   [&](const ev::SlotAdded& e) { on_tile(e.slot, [&](SlotTile& t) { t.added(e.port); }); },
                   [&](const ev::Plugged& e) { on_tile(e.slot, [&](SlotTile& t) { t.plugged(e.identity); }); },
                   [&](const ev::Progress& e) { on_tile(e.slot, [&](SlotTile& t) { progress(t, e.event); }); },
                   [&](const ev::Settling& e) {
                       on_tile(e.slot, [&](SlotTile& t) { t.storing(e.index, e.count, e.left_ms); });
                   },
                   [&](const ev::SlotMessage& e) {
                       // How a download ended short is told by the tile's end.
                       if (e.about == ev::SlotMessage::About::PortBusy)
                           on_tile(e.slot, [&](SlotTile& t) { t.port_busy(e.holders); });
                   },
                   [&](const ev::Finished& e) { on_tile(e.slot, [&](SlotTile& t) { t.finished(e.result); }); },
                   [&](const ev::RemoveDevice& e) { on_tile(e.slot, [](SlotTile& t) { t.remove_device(); }); },
                   [&](const ev::Removed& e) { on_tile(e.slot, [](SlotTile& t) { t.removed(); }); },
                   [&](const ev::TallyChanged& e) { window_.SetItemText(kIdTally, tally_text(e.tally)); },
                   [&](const ev::Notice& e) {
                       switch (e.about) {
                       case ev::Notice::About::LogReopened:
                           notice(station::fill_text(text::kStationLogReopened, {e.log}));
                           break;
                       case ev::Notice::About::LogFailed:
                           notice(station::fill_text(text::kStationLogFailed, {e.log}));
                           break;
                       case ev::Notice::About::MatchNotUsb:
                           notice(station::fill_text(text::kStationMatchNotUsb, {e.port, e.pattern}));
                           break;
                       case ev::Notice::About::MatchesNothing:
                           notice(station::fill_text(text::kStationMatchesNothing, {e.pattern}));
                           break;
                       case ev::Notice::About::PortHeld:
                           notice(station::fill_text(text::kStationPortHeld,
                                                     {e.port, station::holders_text({e.holder})}));
                           break;
                       case ev::Notice::About::BeyondLimit:
                           notice(station::fill_text(text::kStationBeyondLimit, {std::to_string(e.limit), e.port}));
                           break;
                       }
                   },
                   [&](const ev::Stopping&) { notice(text::kStationFinishing); },
                   [](const ev::Ended&) {},
               },
               event);
}

}  // namespace tovan::station_ui
