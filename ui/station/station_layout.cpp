#include "ui/station/station_layout.h"

#include "res/dialog_templates.h"
#include "res/station_texts.h"

namespace tovan::station_ui {

namespace {

using K = res::ControlKind;

// In dialog units: about 1.75 pixels across and 1.6 down with the dialog
// font, so the window stays within 1366x768 with a taskbar, and within the
// 1280 pixels across of the Windows tests' screen.
constexpr int kWidth = 716;
constexpr int kHeight = 410;
constexpr int kColumns = 8;
constexpr int kRows = static_cast<int>(kMaxTiles) / kColumns;
constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kTilesTop = 78;
constexpr int kTileWidth = (kWidth - 2 * kMargin - (kColumns - 1) * kGap) / kColumns;
constexpr int kTileHeight = (kHeight - kTilesTop - kMargin - (kRows - 1) * kGap) / kRows;

constexpr unsigned kField = res::kTabStop | res::kBorder;
constexpr unsigned kShown = res::kNoPrefix;

const res::ControlTemplate kTop[] = {
    {res::kNoId, K::StaticLeft, text::kStationImageLabel, kMargin, 6, 50, 9, kShown},
    {kIdImage, K::Edit, "", 58, 4, 250, 12, kField | res::kGroup},
    {res::kNoId, K::StaticLeft, text::kStationExpectLabel, 316, 6, 54, 9, kShown},
    {kIdExpect, K::Edit, "", 372, 4, 250, 12, kField},
    {res::kNoId, K::StaticLeft, text::kStationLogLabel, kMargin, 22, 50, 9, kShown},
    {kIdLog, K::Edit, "", 58, 20, 250, 12, kField},
    {res::kNoId, K::StaticLeft, text::kStationPortsLabel, 316, 22, 30, 9, kShown},
    {kIdPorts, K::ComboDropDown, "", 348, 20, 150, 120, res::kTabStop | res::kVScroll},
    {res::kNoId, K::StaticLeft, text::kStationMatchLabel, 504, 22, 34, 9, kShown},
    {kIdMatch, K::Edit, "", 540, 20, 82, 12, kField},
    {kIdStart, K::DefPushButton, text::kStationStart, 628, 4, 40, 28, res::kTabStop | res::kGroup},
    {kIdStop, K::PushButton, text::kStationStop, 672, 4, 38, 28, res::kTabStop | res::kDisabled},
    {kIdImageInfo, K::StaticLeft, text::kStationImageUnknown, kMargin, 40, 196, 10, kShown},
    {res::kNoId, K::StaticLeft, text::kStationShaLabel, 206, 40, 30, 9, kShown},
    {kIdShaShort, K::StaticLeft, "", 238, 36, 108, 17, kShown},
    {kIdShaFull, K::Edit, "", 350, 38, 272, 12, res::kReadOnly | res::kTabStop | res::kStaticEdge},
    {kIdShaMark, K::StaticCentre, "", 628, 36, 82, 18, kShown},
    {kIdTally, K::StaticLeft, "", kMargin, 58, 320, 16, kShown},
    {kIdNotice, K::StaticLeft, text::kStationReady, 330, 58, 380, 18, kShown},
};

struct PartPlace {
    int y, cy;
    K kind;
};

// Top to bottom within a tile, in TilePart order.
constexpr PartPlace kParts[kTileParts] = {
    {0, 10, K::StaticLeft},     // Port
    {10, 9, K::StaticLeft},     // Identity
    {20, 20, K::StaticCentre},  // State
    {42, 7, K::ProgressBar},    // Bar
    {51, 18, K::StaticLeft},    // Next
    {kTileHeight - 9, 9, K::StaticLeft},  // Last
};

}  // namespace

int tile_item(std::size_t slot, TilePart part)
{
    return 3000 + static_cast<int>(slot) * kTileParts + static_cast<int>(part);
}

StationLayout::StationLayout() : controls_(std::begin(kTop), std::end(kTop))
{
    for (std::size_t slot = 0; slot < kMaxTiles; ++slot) {
        const int column = static_cast<int>(slot) % kColumns;
        const int row = static_cast<int>(slot) / kColumns;
        const int x = kMargin + column * (kTileWidth + kGap);
        const int y = kTilesTop + row * (kTileHeight + kGap);
        for (int part = 0; part < kTileParts; ++part) {
            const PartPlace& place = kParts[part];
            controls_.push_back({tile_item(slot, static_cast<TilePart>(part)), place.kind, "", x, y + place.y,
                                 kTileWidth, place.cy, kShown});
        }
    }
    dialog_ = {200, text::kStationCaption, 0, 0, kWidth, kHeight,
               res::kCaption | res::kSysMenu | res::kAppWindow, res::kDialogFont, 9, controls_};
}

}  // namespace tovan::station_ui
