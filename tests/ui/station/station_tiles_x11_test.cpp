// The station's tiles as an operator sees them on a line PC: on a real X
// server of 1366x768 under openbox, a desktop's window manager, the window
// maximised, with 4, 8 and 32 slots in every state and the longest advice.
// No part of a tile overlaps another part or another tile, every text fits
// its part as Qt's metrics measure what a label draws, the letters are large
// enough to read from a step away, and the slots not in use are no part of
// the accessibility tree.
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "res/station_texts.h"
#include "res/texts.h"
#include "tests/ui/openbox_session.h"
#include "transfer/error_text.h"
#include "ui/kit/testing/test_driver.h"
#include "ui/station/station_layout.h"
#include "ui/station/station_view.h"
#include "ui/station/tile_look.h"

namespace tovan::station_ui {
namespace {

namespace ev = station::event;
namespace fs = std::filesystem;

// The window's view fed the station's events directly: every state and its
// longest words at once, with no devices to wait for.
class TilesWindow : public kit::Dialog {
public:
    explicit TilesWindow(const StationLayout& layout) : kit::Dialog(layout.dialog(), nullptr), view(*this) {}
    StationView view;

protected:
    bool OnInitDialog() override
    {
        view.reset();
        return true;
    }
    void OnSize(kit::Size) override { view.layout(); }
};

station::DeviceResult ended(DownloadResult how, const std::string& message)
{
    station::DeviceResult result;
    result.outcome.result = how;
    result.outcome.message = message;
    result.unit = 1;
    result.layout.blocks = 2;
    return result;
}

// Slot n in state n mod 6, each with its longest words.
std::vector<station::StationEvent> slot_events(std::size_t slot)
{
    PortInfo identity;
    identity.vendor_id = "0403";
    identity.product_id = "6001";
    identity.serial = "FT9XK2LQ" + std::to_string(slot);
    std::vector<station::StationEvent> events{ev::SlotAdded{slot, "/dev/ttyUSB" + std::to_string(slot + 100)}};
    const auto end = [&](const station::DeviceResult& result) {
        events.push_back(ev::Plugged{slot, identity});
        events.push_back(ev::Finished{slot, result, {}});
        events.push_back(ev::RemoveDevice{slot});
    };
    switch (slot % 6) {
    case 0: break;  // waiting
    case 1:
        events.push_back(ev::Plugged{slot, identity});
        events.push_back(ev::Progress{slot, tovan::event::Started{}});
        break;
    case 2:
        events.push_back(ev::Plugged{slot, identity});
        events.push_back(ev::Settling{slot, 0, 1, 15000, true});
        break;
    case 3: end(ended(DownloadResult::Completed, "")); break;
    case 4: end(ended(DownloadResult::BlockWriteFailed, format_error(text::kWriteFailed, 1460))); break;
    case 5: end(ended(DownloadResult::Interrupted, "")); break;
    }
    return events;
}

bool overlap(const QRect& a, const QRect& b) { return a.intersects(b); }

// What a label draws of its text takes no more than the label's room.
bool fits(const QLabel& label)
{
    const QRect room = label.contentsRect();
    const QRect taken = label.fontMetrics().boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX),
                                                         int(label.alignment()) | Qt::TextWordWrap, label.text());
    return taken.width() <= room.width() && taken.height() <= room.height();
}

class StationTiles : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        manager = std::make_unique<test::OpenboxSession>((dir / "openbox.log").string());
        ASSERT_TRUE(manager->managing()) << "openbox did not come to manage the screen";
        window.Create();
        for (std::size_t slot = 0; slot < GetParam(); ++slot) {
            for (const station::StationEvent& event : slot_events(slot))
                window.view.show(event);
        }
        Sha256Digest other{};
        other[0] = 1;
        window.view.show(ev::ImageChecked{"fw.bin", 3000, {}, other, false, {}});
        widget()->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget()));
        // The window manager maximises it: the window grows past its opening size.
        opening = widget()->minimumSize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget()->width() > opening.width() + 50; }, 5000))
            << widget()->width() << "x" << widget()->height();
        QTest::qWait(200);  // the last configure of the window manager handled
    }
    void TearDown() override
    {
        widget()->hide();
        manager.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    QWidget* widget() { return window.widget(); }
    QWidget* item(std::size_t slot, TilePart part) { return window.GetDlgItem(tile_item(slot, part)); }

    fs::path dir = fs::temp_directory_path() / ("tovan-station-tiles-" + std::to_string(GetParam()));
    std::unique_ptr<test::OpenboxSession> manager;
    StationLayout layout;
    TilesWindow window{layout};
    QSize opening;
};

TEST_P(StationTiles, NoPartOverlapsAnotherAndEveryTextFitsItsPart)
{
    const std::size_t count = GetParam();
    const QRect client = widget()->rect();
    const int below_top = std::max(window.GetDlgItem(kIdTally)->geometry().bottom(),
                                   window.GetDlgItem(kIdNotice)->geometry().bottom());
    std::vector<std::pair<std::string, QRect>> parts;
    for (std::size_t slot = 0; slot < count; ++slot) {
        for (int n = 0; n < kTileParts; ++n) {
            QWidget* part = item(slot, static_cast<TilePart>(n));
            if (part->isHidden())
                continue;
            const std::string name = "slot " + std::to_string(slot) + " part " + std::to_string(n);
            EXPECT_TRUE(client.contains(part->geometry())) << name;
            EXPECT_GT(part->geometry().top(), below_top) << name;
            for (const auto& [other, place] : parts)
                EXPECT_FALSE(overlap(part->geometry(), place)) << name << " / " << other;
            parts.emplace_back(name, part->geometry());
            if (const auto* label = qobject_cast<QLabel*>(part)) {
                EXPECT_TRUE(fits(*label)) << name << ": " << label->text().toStdString() << " at "
                                          << label->font().pointSize() << " pt in " << label->width() << "x"
                                          << label->height();
            }
        }
    }
    // The mark under Stop is sized from its words and covers no other control.
    const auto* mark = qobject_cast<QLabel*>(window.GetDlgItem(kIdShaMark));
    EXPECT_EQ(mark->text().toStdString(), text::kStationShaDiffers);
    EXPECT_TRUE(fits(*mark));
    for (const int id : {kIdStop, kIdShaFull, kIdTally, kIdNotice})
        EXPECT_FALSE(overlap(mark->geometry(), window.GetDlgItem(id)->geometry())) << id;
    // With TOVAN_SCREENSHOTS=DIR the window is saved as DIR/station-qt-N.png.
    if (const char* folder = std::getenv("TOVAN_SCREENSHOTS"); folder && *folder) {
        const fs::path picture = fs::path(folder) / ("station-qt-" + std::to_string(count) + ".png");
        EXPECT_EQ(kit::testing::save_picture(kit::testing::window_of(window), picture.string()), 0);
    }
}

// Read from a metre: the states' words at least 32 pixels high with 8 slots
// or fewer, 16 with 32; the advice at least 16 and 9.
TEST_P(StationTiles, TheLettersAreLargeEnoughToReadFromAStepAway)
{
    const bool few = GetParam() <= 8;
    for (std::size_t slot = 0; slot < GetParam(); ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_GE(QFontInfo(item(slot, TilePart::State)->font()).pixelSize(), few ? 32 : 16);
        EXPECT_GE(QFontInfo(item(slot, TilePart::Next)->font()).pixelSize(), few ? 16 : 9);
    }
    // Every state's mark is drawn from the window's own font, not a box.
    for (int n = 0; n < kTileStates; ++n) {
        const QString mark = QString::fromUtf8(tile_look(static_cast<TileState>(n)).mark);
        const QFontMetrics metrics(item(0, TilePart::State)->font());
        for (const char32_t c : mark.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(c)) << tile_look(static_cast<TileState>(n)).mark;
    }
}

TEST_P(StationTiles, SlotsNotInUseAreNoPartOfTheAccessibilityTree)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(widget());
    ASSERT_NE(tree, nullptr);
    std::vector<QObject*> listed;
    for (int i = 0; i < tree->childCount(); ++i)
        listed.push_back(tree->child(i)->object());
    for (std::size_t slot = 0; slot < kMaxTiles; ++slot) {
        QObject* state = item(slot, TilePart::State);
        const bool present = std::find(listed.begin(), listed.end(), state) != listed.end();
        EXPECT_EQ(present, slot < GetParam()) << "slot " << slot;
    }
    // A tile's part hidden while its slot is in use (the bar, but while
    // sending) is left out as well.
    if (GetParam() > 3) {
        EXPECT_EQ(std::find(listed.begin(), listed.end(), item(3, TilePart::Bar)), listed.end());
        EXPECT_NE(std::find(listed.begin(), listed.end(), item(1, TilePart::Bar)), listed.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, StationTiles, ::testing::Values(4, 8, 32),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace tovan::station_ui
