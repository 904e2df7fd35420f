// What the station window shows of a running station: every StationEvent,
// handled on the window's thread, turned into the image's line, the tiles,
// the tally and the notice line. The events come posted (kit::WindowPost),
// in the order the engine told them, with no lock held: showing one never
// holds up the engine, which may be far ahead.
#pragma once
#include <cstdint>
#include <string>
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
    // The station has ended: every tile says it takes no devices.
    void stopped();

    // Devices between their plug-in and their end.
    std::size_t on_the_wire() const;
    // The ports whose device has not been seen taken out.
    std::vector<std::string> ports_with_device() const;
    // Lays the window out for its client area's size: the top part, and a
    // grid of the slots in use filling the room under it.
    void layout();

private:
    // What the window knows of a slot besides its tile.
    struct SlotState {
        std::string port;
        bool on_wire = false;   // plugged in, not ended
        bool occupied = false;  // a device is in the port, as last seen
    };

    void log_failed(const station::event::Notice& notice);
    void image_changed(const station::event::Notice& notice);
    SlotState& slot_state(std::size_t slot);
    void halt(const char* why);
    void image_checked(const station::event::ImageChecked& checked);
    void image_failed(const station::event::ImageFailed& failed);
    void progress(SlotTile& tile, const DownloadEvent& event);
    void notice(const std::string& text);
    // The log's head after a record (`at_end`: as the station ended), once
    // known; a head not known leaves the last one shown.
    void show_log_head(const station::LogHead& head, bool at_end);
    void place_top();
    void place_tiles();
    // The slot's tile; null past the last one the window has.
    SlotTile* tile(std::size_t slot);

    kit::Dialog& window_;
    std::vector<SlotTile> tiles_;
    std::vector<SlotState> slots_;
    // Why the station takes no devices; null while it does.
    const char* halted_ = nullptr;
    std::uint64_t log_head_seq_ = 0;  // the record of the head shown
};

}  // namespace tovan::station_ui
