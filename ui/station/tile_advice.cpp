#include "ui/station/tile_advice.h"

#include "res/station_texts.h"

namespace tovan::station_ui {

std::string tile_advice(const station::DeviceResult& result)
{
    if (result.completed())
        return {};
    if (result.removed_while_storing)
        return text::kTileRemovedWhileStoring;
    if (result.interrupted_settling())
        return text::kTileStoppedWhileStoring;
    if (result.interrupted())
        return text::kTileStopped;
    // The device's own words; the system's where no download ran or the
    // line failed.
    return result.outcome.message.empty() ? result.message : result.outcome.message;
}

}  // namespace tovan::station_ui
