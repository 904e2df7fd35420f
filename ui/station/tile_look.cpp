/*
 * Turns a slot's state into its look: the state indexes one constant table, and the tile's text is
 * built from the same row as its colours.
 */
#include "ui/station/tile_look.h"

#include "res/station_texts.h"

namespace tovan::station_ui {

namespace {

constexpr kit::Colour kBlack{0x00, 0x00, 0x00};
constexpr kit::Colour kWhite{0xff, 0xff, 0xff};

// In TileState order. Grey levels (luma): 255, 88, 210, 170, 48, 116, 143.
constexpr TileLook kLooks[kTileStates] = {
    {text::kTileWaitingMark, text::kTileWaiting, {0xff, 0xff, 0xff}, kBlack},
    {text::kTileSendingMark, text::kTileSending, {0x15, 0x65, 0xc0}, kWhite},
    {text::kTileStoringMark, text::kTileStoring, {0xff, 0xd5, 0x4f}, kBlack},
    {text::kTileDoneMark, text::kTileDone, {0x81, 0xc7, 0x84}, kBlack},
    {text::kTileFailedMark, text::kTileFailed, {0xa0, 0x00, 0x00}, kWhite},
    {text::kTileInterruptedMark, text::kTileInterrupted, {0xe6, 0x51, 0x00}, kBlack},
    {text::kTileHaltedMark, text::kTileHalted, {0x8f, 0x8f, 0x8f}, kBlack},
};

}  // namespace

// The enum's value is the row number: Done is 3, the fourth row, so a new state needs its row at
// the same position.
const TileLook& tile_look(TileState state) { return kLooks[static_cast<int>(state)]; }

std::string state_text(TileState state)
{
    const TileLook& look = tile_look(state);
    // The std::string comes first because two char pointers cannot be added.
    return std::string(look.mark) + " " + look.words;
}

}  // namespace tovan::station_ui
