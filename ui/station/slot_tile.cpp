/*
 * Turns the events of one slot into texts, colours and visibility of its tile's controls in the
 * station window. Texts go through set(), which fits the font again each time, and place()
 * supplies the room that the fitting needs. A device's course runs from plugged() through
 * sending(), step() and storing() to finished(), remove_device() and removed(). The advice kept in
 * words_ links the last three: it decides whether the tile goes back to waiting or goes on showing
 * what happened.
 */
#include "ui/station/slot_tile.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "res/station_texts.h"
#include "station/port_wait.h"
#include "text/text_fill.h"
#include "ui/station/port_words.h"
#include "ui/station/tile_advice.h"
#include "ui/station/tile_fit.h"
#include "ui/station/station_layout.h"

namespace tovan::station_ui {

namespace {

// The advice's letters at most a ninth of the tile's height; the lines
// beside it (identity, last outcome) no larger.
constexpr int kAdviceLinesPerTile = 9;

struct PartFont {
    bool bold;
    bool as_advice;  // no larger than the advice's letters
};

// Indexed by the TilePart value, so the rows have to stay in the order of that enum.
constexpr PartFont kPartFonts[kTileParts] = {
    {true, false},   // Port
    {false, true},   // Identity
    {true, false},   // State
    {false, false},  // Bar
    {false, true},   // Next
    {false, true},   // Last
};

// The local time of day. On the window's thread only: the C library's
// broken-down time is one buffer for the process, and no other thread of the
// program uses it.
std::string time_of_day(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    char text[16] = "";
    // If the time cannot be converted, the text stays empty.
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

}  // namespace

// The text goes in before the fitting, because fit() reads it back from the control.
void SlotTile::set(TilePart part, const std::string& text)
{
    window_.SetItemText(tile_item(slot_, part), text);
    fit(part);
}

void SlotTile::fit(TilePart part)
{
    // The bar has no text to fit. A text set before the tile is placed gets its font later, when
    // place() fits the parts.
    if (part == TilePart::Bar || place_.cx <= 0)
        return;
    const int item = tile_item(slot_, part);
    const kit::Rect room = part_place(place_, part);
    const PartFont font = kPartFonts[static_cast<int>(part)];
    // In a tile 360 pixels high the advice has 131 pixels of room but is held to 360 / 9 = 40,
    // while the identity's 34 pixels are already below that limit.
    const int largest = points_for_pixels(font.as_advice ? std::min(room.cy, place_.cy / kAdviceLinesPerTile) : room.cy);
    window_.SetItemFont(item, fitting_points(window_, window_.GetItemText(item), {room.cx, room.cy}, font.bold, largest),
                        font.bold);
}

void SlotTile::place(kit::Rect tile)
{
    // Stored before the loop, since fit() works out each part's room from it.
    place_ = tile;
    for (int n = 0; n < kTileParts; ++n) {
        const auto part = static_cast<TilePart>(n);
        window_.MoveItem(tile_item(slot_, part), part_place(tile, part));
        fit(part);
    }
}

void SlotTile::hide()
{
    for (int part = 0; part < kTileParts; ++part)
        window_.ShowItem(tile_item(slot_, static_cast<TilePart>(part)), false);
}

void SlotTile::show_state(TileState state)
{
    const TileLook& look = tile_look(state);
    const int item = tile_item(slot_, TilePart::State);
    window_.SetItemColours(item, look.fill, look.text);
    set(TilePart::State, state_text(state));
}

void SlotTile::added(const std::string& port)
{
    for (int part = 0; part < kTileParts; ++part)
        window_.ShowItem(tile_item(slot_, static_cast<TilePart>(part)), true);
    set(TilePart::Port, port_name(port));
    waiting();
}

// Forgets the previous device's advice, so that it cannot come back when this device is removed.
void SlotTile::plugged(const PortInfo& identity)
{
    words_.clear();
    const std::string usb = usb_identity(identity);
    set(TilePart::Identity, usb.empty() ? text::kTileNoIdentity : usb);
    set(TilePart::Next, "");
}

void SlotTile::sending(const ImageLayout& layout)
{
    steps_ = 0;
    step_range_ = static_cast<int>(layout.step_range());
    // Set back to zero before the bar is shown, so it does not appear with the previous device's
    // progress.
    window_.SetItemProgress(tile_item(slot_, TilePart::Bar), 0, step_range_, 0);
    window_.ShowItem(tile_item(slot_, TilePart::Bar), true);
    show_state(TileState::Sending);
}

void SlotTile::step()
{
    // Steps beyond the range leave the bar full.
    steps_ = std::min(steps_ + 1, step_range_);
    window_.SetItemProgress(tile_item(slot_, TilePart::Bar), 0, step_range_, steps_);
}

// The seconds are rounded up: 2001 ms shows 3, 2000 ms shows 2, and 0 appears only when nothing is
// left. The index counts from 0 and is shown from 1.
void SlotTile::storing(unsigned index, unsigned count, unsigned left_ms)
{
    show_state(TileState::Storing);
    set(TilePart::Next,
        fill_text(text::kTileStoringNext,
                  {std::to_string((left_ms + 999) / 1000), std::to_string(index + 1), std::to_string(count)}));
}

void SlotTile::port_busy(const std::string& holders)
{
    set(TilePart::Next,
        fill_text(text::kTilePortBusy, {holders, std::to_string(int(station::kBusyWaitSeconds))}));
}

void SlotTile::finished(const station::DeviceResult& result)
{
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    // A result that is neither completed nor interrupted counts as failed.
    TileState state = TileState::Failed;
    if (result.completed())
        state = TileState::Done;
    else if (result.interrupted())
        state = TileState::Interrupted;
    show_state(state);
    // Kept past this call, since remove_device() and removed() build their texts from it.
    words_ = tile_advice(result);
    set(TilePart::Next, words_);
    set(TilePart::Last, fill_text(text::kTileLast, {tile_look(state).words, time_of_day(result.ended)}));
}

// Adds the request below the advice without storing it in words_, so removed() can show the advice
// alone again.
void SlotTile::remove_device()
{
    set(TilePart::Next, words_.empty() ? text::kTileRemove : words_ + "\n" + text::kTileRemove);
}

void SlotTile::removed()
{
    set(TilePart::Identity, "");
    // With advice kept, the state and its colour stay as finished() left them; without any, the
    // tile starts over.
    if (words_.empty())
        waiting();
    else
        set(TilePart::Next, words_);
}

// Leaves the port and the last outcome in place, so the previous device's result can still be read
// while the slot is empty.
void SlotTile::waiting()
{
    words_.clear();
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    show_state(TileState::Waiting);
    set(TilePart::Identity, "");
    set(TilePart::Next, text::kTileWaitingNext);
}

// Does not touch words_, the port or the last outcome; only the bar, state, identity and advice
// texts change.
void SlotTile::halted(const char* why)
{
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    show_state(TileState::Halted);
    set(TilePart::Identity, "");
    set(TilePart::Next, why);
}

}  // namespace tovan::station_ui
