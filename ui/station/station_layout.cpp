#include "ui/station/station_layout.h"

#include <algorithm>

#include "res/dialog_templates.h"
#include "res/station_texts.h"

namespace tovan::station_ui {

namespace {

using K = res::ControlKind;

// In dialog units: about 1.75 pixels across and 1.6 down with the dialog
// font, so the window opens within 1366x768 with a taskbar, and within the
// 1280 pixels across of the Windows tests' screen.
constexpr int kWidth = 716;
constexpr int kHeight = 410;
constexpr int kMargin = 6;

// In pixels.
constexpr int kTileGap = 8;
// The tile's shape the grid comes nearest to while filling its area: wide
// enough for a state's words on one line, tall enough for its advice.
constexpr int kShapeWidth = 5;
constexpr int kShapeHeight = 4;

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
    {res::kNoId, K::StaticLeft, text::kStationLogHeadLabel, kMargin, 78, 50, 9, kShown},
    {kIdLogHead, K::Edit, "", 58, 76, 400, 12, res::kReadOnly | res::kTabStop | res::kStaticEdge},
};

struct PartPlace {
    int top, bottom;  // thousandths of the tile's height
};

// Top to bottom within a tile, in TilePart order, with the advice given the
// most room.
constexpr PartPlace kParts[kTileParts] = {
    {0, 125},     // Port
    {125, 220},   // Identity
    {225, 440},   // State
    {455, 505},   // Bar
    {520, 885},   // Next
    {895, 1000},  // Last
};

constexpr res::ControlKind kPartKinds[kTileParts] = {K::StaticLeft, K::StaticLeft, K::StaticCentre,
                                                      K::ProgressBar, K::StaticLeft, K::StaticLeft};

}  // namespace

int tile_item(std::size_t slot, TilePart part)
{
    return 3000 + static_cast<int>(slot) * kTileParts + static_cast<int>(part);
}

TileGrid tile_grid(std::size_t count, kit::Rect area)
{
    TileGrid best{area, 1, 1};
    long best_scale = -1;
    const int tiles = static_cast<int>(std::max<std::size_t>(count, 1));
    for (int columns = 1; columns <= tiles; ++columns) {
        const int rows = (tiles + columns - 1) / columns;
        const TileGrid grid{area, columns, rows};
        const kit::Size tile = grid.tile();
        // How large the shape can be drawn within the tile.
        const long scale = std::min(static_cast<long>(tile.cx) * kShapeHeight,
                                    static_cast<long>(tile.cy) * kShapeWidth);
        if (scale > best_scale) {
            best = grid;
            best_scale = scale;
        }
    }
    return best;
}

kit::Size TileGrid::tile() const
{
    return {(area.cx - (columns - 1) * kTileGap) / columns, (area.cy - (rows - 1) * kTileGap) / rows};
}

kit::Rect TileGrid::place(std::size_t slot) const
{
    const kit::Size size = tile();
    const int column = static_cast<int>(slot) % columns;
    const int row = static_cast<int>(slot) / columns;
    return {area.x + column * (size.cx + kTileGap), area.y + row * (size.cy + kTileGap), size.cx, size.cy};
}

kit::Rect part_place(kit::Rect tile, TilePart part)
{
    const PartPlace& place = kParts[static_cast<int>(part)];
    const int top = tile.cy * place.top / 1000;
    return {tile.x, tile.y + top, tile.cx, tile.cy * place.bottom / 1000 - top};
}

StationLayout::StationLayout() : controls_(std::begin(kTop), std::end(kTop))
{
    // Placed at run time, as the window's size and the slots in use ask.
    for (std::size_t slot = 0; slot < kMaxTiles; ++slot) {
        for (int part = 0; part < kTileParts; ++part)
            controls_.push_back({tile_item(slot, static_cast<TilePart>(part)), kPartKinds[part], "", 0, 0, 0, 0, kShown});
    }
    dialog_ = {200, text::kStationCaption, 0, 0, kWidth, kHeight,
               res::kCaption | res::kSysMenu | res::kAppWindow | res::kResizable, res::kDialogFont, 9, controls_};
}

}  // namespace tovan::station_ui
