// What a tile tells the operator after each way a send can end: a device
// stopped while storing is never told to be flashed again.
#include "ui/station/tile_advice.h"

#include <gtest/gtest.h>

#include "platform/system_error.h"
#include "res/station_texts.h"
#include "res/texts.h"

namespace tovan::station_ui {
namespace {

using station::DeviceResult;

// An image of two data blocks and a tail: units 1 and 2 are blocks, 3 the tail.
DeviceResult ended(DownloadResult how, unsigned unit)
{
    DeviceResult r;
    r.port = "COM7";
    r.outcome.result = how;
    r.unit = unit;
    r.layout.blocks = 2;
    return r;
}

TEST(TileAdviceTest, EveryWayOutHasItsOwnSentence)
{
    DeviceResult refused = ended(DownloadResult::Refused, 2);
    refused.outcome.message = "CRCｴﾗｰ";
    DeviceResult no_port;
    no_port.port_failed = true;
    no_port.port_failure.code = 2;
    no_port.message = "Invalid Handle Value = 2 ";
    DeviceResult write_failed = ended(DownloadResult::BlockWriteFailed, 1);
    write_failed.outcome.error_code = 1460;
    write_failed.message = "[WriteFile] Error Code = 1460";
    DeviceResult silent = ended(DownloadResult::NoReply, 1);
    silent.outcome.message = text::kNoReply;
    const std::string again = text::kTileLineFailed;
    DeviceResult pulled_while_storing = ended(DownloadResult::Interrupted, 3);
    pulled_while_storing.removed_while_storing = true;

    const struct {
        const char* name;
        DeviceResult result;
        std::string advice;
    } cases[] = {
        {"completed", ended(DownloadResult::Completed, 3), ""},
        {"stopped while sending", ended(DownloadResult::Interrupted, 1), text::kTileStopped},
        {"stopped after the last block, before the tail", ended(DownloadResult::Interrupted, 2),
         text::kTileStopped},
        {"stopped while storing", ended(DownloadResult::Interrupted, 3), text::kTileStoppedWhileStoring},
        {"taken out while storing", pulled_while_storing, text::kTileRemovedWhileStoring},
        {"refused: the device's words", refused, "CRCｴﾗｰ"},
        {"no port: the system's words, what they mean, what to do", no_port,
         "Invalid Handle Value = 2 \n" + error_description(2) + "\n" + again},
        {"a failed write: the same", write_failed,
         "[WriteFile] Error Code = 1460\n" + error_description(1460) + "\n" + again},
        {"no reply: its words say what to check", silent, text::kNoReply},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tile_advice(c.result), c.advice) << c.name;
    // Keeping the device powered and flashing it again never share a tile.
    EXPECT_EQ(std::string(text::kTileStoppedWhileStoring).find("もう一度"), std::string::npos);
}

}  // namespace
}  // namespace tovan::station_ui
