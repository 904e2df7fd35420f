// The station window's template, made at run time: the image, the slots and
// Start/Stop at the top, the tally, and a grid of tiles, one per slot, that
// fits kMaxTiles on a 1366x768 screen. Controls are numbered as below.
#pragma once
#include <cstddef>
#include <vector>

#include "res/dialog_template.h"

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

// A tile's parts.
enum class TilePart { Port, Identity, State, Bar, Next, Last };
inline constexpr int kTileParts = 6;
int tile_item(std::size_t slot, TilePart part);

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
