#include "ui/station/slot_tile.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "res/station_texts.h"
#include "station/port_wait.h"
#include "station/text_fill.h"
#include "ui/station/port_words.h"
#include "ui/station/tile_advice.h"
#include "ui/station/station_layout.h"

namespace tovan::station_ui {

namespace {

struct Colours {
    kit::Colour background, text;
};

// The words tell the states apart; the colours let them be told from a step
// away.
Colours colours_for(int look)
{
    constexpr Colours kColours[] = {
        {{0xe4, 0xe4, 0xe4}, {0x20, 0x20, 0x20}},  // waiting
        {{0x15, 0x65, 0xc0}, {0xff, 0xff, 0xff}},  // sending
        {{0xff, 0xd5, 0x4f}, {0x20, 0x20, 0x20}},  // storing
        {{0x2e, 0x7d, 0x32}, {0xff, 0xff, 0xff}},  // done
        {{0xc6, 0x28, 0x28}, {0xff, 0xff, 0xff}},  // failed
        {{0xef, 0x6c, 0x00}, {0xff, 0xff, 0xff}},  // interrupted
        {{0x42, 0x42, 0x42}, {0xff, 0xff, 0xff}},  // halted
    };
    return kColours[look];
}

// The local time of day. On the window's thread only: the C library's
// broken-down time is one buffer for the process, and no other thread of the
// program uses it.
std::string time_of_day(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    char text[16] = "";
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

}  // namespace

void SlotTile::set(TilePart part, const std::string& text)
{
    window_.SetItemText(tile_item(slot_, part), text);
}

void SlotTile::hide()
{
    for (int part = 0; part < kTileParts; ++part)
        window_.ShowItem(tile_item(slot_, static_cast<TilePart>(part)), false);
}

void SlotTile::show_state(const char* words, Look look)
{
    const int state = tile_item(slot_, TilePart::State);
    const Colours colours = colours_for(static_cast<int>(look));
    window_.SetItemText(state, words);
    window_.SetItemColours(state, colours.background, colours.text);
}

void SlotTile::added(const std::string& port)
{
    for (int part = 0; part < kTileParts; ++part)
        window_.ShowItem(tile_item(slot_, static_cast<TilePart>(part)), true);
    window_.SetItemFont(tile_item(slot_, TilePart::Port), 10, true);
    window_.SetItemFont(tile_item(slot_, TilePart::State), 14, true);
    set(TilePart::Port, port_name(port));
    waiting();
}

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
    window_.SetItemProgress(tile_item(slot_, TilePart::Bar), 0, step_range_, 0);
    window_.ShowItem(tile_item(slot_, TilePart::Bar), true);
    show_state(text::kTileSending, Look::Sending);
}

void SlotTile::step()
{
    steps_ = std::min(steps_ + 1, step_range_);
    window_.SetItemProgress(tile_item(slot_, TilePart::Bar), 0, step_range_, steps_);
}

void SlotTile::storing(unsigned index, unsigned count, unsigned left_ms)
{
    show_state(text::kTileStoring, Look::Storing);
    set(TilePart::Next,
        station::fill_text(text::kTileStoringNext,
                           {std::to_string((left_ms + 999) / 1000), std::to_string(index + 1), std::to_string(count)}));
}

void SlotTile::port_busy(const std::string& holders)
{
    set(TilePart::Next,
        station::fill_text(text::kTilePortBusy, {holders, std::to_string(int(station::kBusyWaitSeconds))}));
}

void SlotTile::finished(const station::DeviceResult& result)
{
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    const char* words = text::kTileFailed;
    Look look = Look::Failed;
    if (result.completed()) {
        words = text::kTileDone;
        look = Look::Done;
    } else if (result.interrupted()) {
        words = text::kTileInterrupted;
        look = Look::Interrupted;
    }
    show_state(words, look);
    words_ = tile_advice(result);
    set(TilePart::Next, words_);
    set(TilePart::Last, station::fill_text(text::kTileLast, {words, time_of_day(result.ended)}));
}

void SlotTile::remove_device()
{
    set(TilePart::Next, words_.empty() ? text::kTileRemove : words_ + "\n" + text::kTileRemove);
}

void SlotTile::removed()
{
    set(TilePart::Identity, "");
    if (words_.empty())
        waiting();
    else
        set(TilePart::Next, words_);
}

void SlotTile::waiting()
{
    words_.clear();
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    show_state(text::kTileWaiting, Look::Waiting);
    set(TilePart::Identity, "");
    set(TilePart::Next, text::kTileWaitingNext);
}

void SlotTile::halted(const char* why)
{
    window_.ShowItem(tile_item(slot_, TilePart::Bar), false);
    show_state(text::kTileHalted, Look::Halted);
    set(TilePart::Identity, "");
    set(TilePart::Next, why);
}

}  // namespace tovan::station_ui
