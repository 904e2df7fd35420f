// The tiles' grid: the slots in use fill the room under the top part, in a
// grid of readable tiles that never overlap, whatever their number.
#include <gtest/gtest.h>

#include "ui/station/station_layout.h"

namespace tovan::station_ui {
namespace {

bool overlap(kit::Rect a, kit::Rect b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
bool inside(kit::Rect inner, kit::Rect outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// The room a 1366x768 screen leaves under the top part, the window maximised
// or at its opening size.
constexpr kit::Rect kMaximised{10, 160, 1346, 570};
constexpr kit::Rect kOpening{10, 160, 1233, 496};

TEST(TileGrid, TheSlotsInUseFillTheAreaInTilesThatDoNotOverlap)
{
    const struct {
        std::size_t count;
        kit::Rect area;
        int columns, rows;
    } cases[] = {
        {1, kMaximised, 1, 1}, {4, kMaximised, 2, 2},  {8, kMaximised, 4, 2},
        {8, kOpening, 4, 2},   {32, kMaximised, 8, 4}, {32, kOpening, 8, 4},
        {5, kMaximised, 3, 2}, {0, kOpening, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " slots in " + std::to_string(c.area.cx) + "x" +
                     std::to_string(c.area.cy));
        const TileGrid grid = tile_grid(c.count, c.area);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        for (std::size_t a = 0; a < c.count; ++a) {
            EXPECT_TRUE(inside(grid.place(a), c.area)) << a;
            for (std::size_t b = a + 1; b < c.count; ++b)
                EXPECT_FALSE(overlap(grid.place(a), grid.place(b))) << a << ", " << b;
        }
        // Filled: the last row and column reach within a gap of the edges.
        const kit::Rect last = grid.place(static_cast<std::size_t>(c.columns * c.rows - 1));
        EXPECT_GT(last.right(), c.area.right() - c.columns);
        EXPECT_GT(last.bottom(), c.area.bottom() - c.rows);
    }
}

TEST(TileGrid, ATilesPartsStackWithinItWithoutOverlapping)
{
    for (const kit::Rect tile : {kit::Rect{10, 160, 161, 135}, kit::Rect{400, 300, 332, 281}}) {
        for (int a = 0; a < kTileParts; ++a) {
            const kit::Rect part = part_place(tile, static_cast<TilePart>(a));
            EXPECT_TRUE(inside(part, tile)) << a;
            EXPECT_GT(part.cy, 0) << a;
            for (int b = a + 1; b < kTileParts; ++b)
                EXPECT_FALSE(overlap(part, part_place(tile, static_cast<TilePart>(b)))) << a << ", " << b;
        }
    }
}

}  // namespace
}  // namespace tovan::station_ui
