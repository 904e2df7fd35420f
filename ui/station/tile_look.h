// How a tile shows a slot's state: a mark and the words, on a fill of its
// own. The fills' grey levels stand well apart, so that done, failed and
// interrupted are told apart without colour vision and on a grey screen,
// and the words keep a contrast of at least 4.5:1 to their fill.
#pragma once
#include <string>

#include "ui/kit/dialog.h"

namespace tovan::station_ui {

enum class TileState { Waiting, Sending, Storing, Done, Failed, Interrupted, Halted };
inline constexpr int kTileStates = 7;

struct TileLook {
    const char* mark;
    const char* words;
    kit::Colour fill;
    kit::Colour text;
};

const TileLook& tile_look(TileState state);
// The state as the tile shows it: the mark, then the words.
std::string state_text(TileState state);

}  // namespace tovan::station_ui
