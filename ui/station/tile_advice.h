// What a tile tells the operator to do once a device's send has ended, from
// what the engine knows of how it ended. A device stopped while storing has
// every byte and must stay powered until its lamp goes out; one stopped or
// taken out before that has to be flashed again. Getting this wrong costs a
// device, so each way out has its own sentence.
#pragma once
#include <string>

#include "station/device_result.h"

namespace tovan::station_ui {

// The advice for `result`, before "取り外して下さい"; empty for a completed send.
std::string tile_advice(const station::DeviceResult& result);

}  // namespace tovan::station_ui
