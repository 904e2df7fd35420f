// One slot's tile on the station window: the port and the device's USB
// identity, its state in a mark, words and colour with what to do next (a bar while
// sending, a countdown while storing, the device's own words when it
// failed, then that it is to be taken out), and the last device's outcome.
#pragma once
#include <cstddef>
#include <string>

#include "platform/port_listing.h"
#include "station/device_result.h"
#include "transfer/protocol.h"
#include "ui/kit/dialog.h"
#include "ui/station/station_layout.h"
#include "ui/station/tile_look.h"

namespace tovan::station_ui {

class SlotTile {
public:
    SlotTile(kit::Dialog& window, std::size_t slot) : window_(window), slot_(slot) {}

    void hide();
    // The tile's place in pixels: its parts stacked in it, each text in the
    // largest font that fits its part.
    void place(kit::Rect tile);
    // The slot is watched: shown, waiting for a device.
    void added(const std::string& port);
    void plugged(const PortInfo& identity);
    void sending(const ImageLayout& layout);
    void step();
    // Settling wait `index` (from 0) of `count`, `left_ms` still to go.
    void storing(unsigned index, unsigned count, unsigned left_ms);
    // Another program holds the port (`holders`, " (pid N name)", or empty):
    // the station waits for it.
    void port_busy(const std::string& holders);
    void finished(const station::DeviceResult& result);
    void remove_device();
    // Taken out: waiting for the next device, or, after a device that did
    // not complete, still saying why until the next one is plugged in.
    void removed();
    // The station takes no devices (`why`, two short lines); a tile with a
    // device in it keeps what it says of that device.
    void halted(const char* why);

private:
    void waiting();
    void show_state(TileState state);
    void set(TilePart part, const std::string& text);
    // The part's font fitted to its text and its room.
    void fit(TilePart part);

    kit::Dialog& window_;
    std::size_t slot_;
    kit::Rect place_;  // empty until placed
    std::string words_;  // the device's words at its end
    int steps_ = 0;
    int step_range_ = 1;
};

}  // namespace tovan::station_ui
