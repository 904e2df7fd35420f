// What the station window shows of a running station: every StationEvent,
// handled on the window's thread, turned into the image's line, the tiles,
// the tally and the notice line.
#pragma once
#include <vector>

#include "station/station_events.h"
#include "ui/kit/dialog.h"
#include "ui/station/slot_tile.h"

namespace tovan::station_ui {

class StationView {
public:
    explicit StationView(kit::Dialog& window);

    // A new run: no tiles, the image not checked yet.
    void reset();
    void show(const station::StationEvent& event);
    // Lays the window out for its client area's size: the top part, and a
    // grid of the slots in use filling the room under it.
    void layout();

private:
    void image_checked(const station::event::ImageChecked& checked);
    void image_failed(const station::event::ImageFailed& failed);
    void progress(SlotTile& tile, const DownloadEvent& event);
    void notice(const std::string& text);
    void place_top();
    void place_tiles();
    // The slot's tile; null past the last one the window has.
    SlotTile* tile(std::size_t slot);

    kit::Dialog& window_;
    std::vector<SlotTile> tiles_;
    std::size_t slots_ = 0;  // the tiles of this run: slots 0 to slots_ - 1
};

}  // namespace tovan::station_ui
