// The station window's template, made at run time: the image, the slots and
// Start/Stop at the top, the tally, the log's head, and a tile's controls for each of
// kMaxTiles slots, numbered as below. The tiles are placed at run time: a
// grid of the slots in use fills the room under the top part, whatever the
// window's size.
#pragma once
#include <cstddef>
#include <vector>

#include "res/dialog_template.h"
#include "ui/kit/dialog.h"

namespace tovan::station_ui {

inline constexpr std::size_t kMaxTiles = 32;

// Control numbers of the top part.
inline constexpr int kIdImage = 2001;       // the image's path, as typed
inline constexpr int kIdExpect = 2002;      // the SHA-256 expected, as typed
inline constexpr int kIdLog = 2003;         // the log's path
inline constexpr int kIdPorts = 2004;       // the ports watched, with the ports present listed
inline constexpr int kIdMatch = 2005;       // the patterns and selectors watched
inline constexpr int kIdStart = 2006;
inline constexpr int kIdStop = 2007;
inline constexpr int kIdImageInfo = 2008;   // name and length
inline constexpr int kIdShaShort = 2009;    // the first 12 hex digits, large
inline constexpr int kIdShaFull = 2010;     // all 64, to read and copy
inline constexpr int kIdShaMark = 2011;     // matches / differs from the one expected
inline constexpr int kIdTally = 2012;
inline constexpr int kIdNotice = 2013;      // the station's course and its notices
inline constexpr int kIdLogHead = 2014;     // the device log's head, to read and copy onto the shift sheet

// A tile's parts.
enum class TilePart { Port, Identity, State, Bar, Next, Last };
inline constexpr int kTileParts = 6;
int tile_item(std::size_t slot, TilePart part);

// Tiles in rows, slot 0 at the top left, in pixels.
struct TileGrid {
    kit::Rect area;
    int columns = 1;
    int rows = 1;
    kit::Size tile() const;
    kit::Rect place(std::size_t slot) const;
};
// The grid for `count` tiles that fills `area` with the largest tiles of a
// readable shape.
TileGrid tile_grid(std::size_t count, kit::Rect area);
// Where a part of a tile placed at `tile` goes: the parts stack without
// overlapping.
kit::Rect part_place(kit::Rect tile, TilePart part);

class StationLayout {
public:
    StationLayout();
    // The template points into the layout's own controls.
    StationLayout(const StationLayout&) = delete;
    StationLayout& operator=(const StationLayout&) = delete;
    const res::DialogTemplate& dialog() const { return dialog_; }

private:
    std::vector<res::ControlTemplate> controls_;
    res::DialogTemplate dialog_;
};

}  // namespace tovan::station_ui
