// The layout pieces the record windows share: a pop-up frame placed by its button through the
// button's containers, and the selection grid narrowed to its key columns.
#include "records/record_window_layout.h"

#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QHeaderView>
#include <QPushButton>

namespace tarnwick {
namespace {

// The button sits inside the panel, so its place in the window is the sum of both offsets: left
// 300 + 600 = 900, top 1500 + 900 = 2400. The frame is a child of the window, so it must be placed
// in these window coordinates.
TEST(RecordWindowLayoutTest, PopupFrameLinesUpWithItsButton) {
    QWidget window;
    window.resize(600, 400);
    auto& panel = addControl<QFrame>(window, "panel");
    setTwipGeometry(panel, {300, 1500, 6000, 3000});
    QPushButton& button = addCommandButton(panel, "button", "B");
    setTwipGeometry(button, {600, 900, 1000, 375});
    QFrame& frame = AddPopupFrame(window, "FrameX", {{"One", "One"}, {"Two", "Two"}, {"Quit", "Quit"}});
    // Three buttons 375 high, 480 apart, with a margin of 120 above and below, make a height of
    // 1575; the width is 1575 + 2 * 120 = 1815. The second button therefore starts at 120 + 480 =
    // 600.
    EXPECT_EQ(twipGeometry(frame), (TwipRect{0, 0, 1815, 120 + 2 * 480 + 375 + 120}));
    EXPECT_EQ(twipGeometry(PopupButton(frame, "Two")), (TwipRect{120, 600, 1575, 375}));
    EXPECT_TRUE(frame.isHidden());

    // With a height of 1575 the tops are 825 above, 2775 below and 1200 for bottom-lineup, where
    // both lower edges meet at 2775. An unknown word places the frame like top-lineup.
    const float height = twipGeometry(frame).height;
    const struct {
        const char* position;
        float top;
    } cases[] = {{"above", 2400 - height},
                 {"below", 2400 + 375},
                 {"bottom-lineup", 2400 + 375 - height},
                 {"top-lineup", 2400},
                 {"anything", 2400}};
    for (const auto& placed : cases) {
        // Hidden anew in each round, so that the last check proves PlacePopupFrame shows the
        // frame. isHidden is asked because isVisible stays false while the window itself is not
        // shown.
        frame.hide();
        PlacePopupFrame(frame, button, placed.position);
        EXPECT_EQ(twipGeometry(frame), (TwipRect{900, placed.top, 1815, height})) << placed.position;
        EXPECT_FALSE(frame.isHidden()) << placed.position;
    }
}

std::shared_ptr<ado::Recordset> rows(int count) {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("NAME", ado::adVarWChar, 20);
    recordset->fields().append("NOTE", ado::adVarWChar, 20);
    recordset->open();
    for (int i = 1; i <= count; ++i)
        recordset->loadRow({automation::Variant(i), automation::Variant("name"), automation::Variant("note")});
    recordset->moveFirst();
    return recordset;
}

TEST(RecordWindowLayoutTest, SelectionGridShowsItsKeysAndNarrowsToThem) {
    QWidget window;
    window.resize(600, 400);
    auto& grid = addControl<DataGrid>(window, "SelectionGrid");
    automation::Collection keys;
    keys.add(automation::Variant("id"), "id");  // names compare without regard to case
    // The same grid is bound twice, so the second round also shows that a grid already narrowed
    // can be bound and fitted again.
    for (const int count : {3, 200}) {
        BindSelectionGrid(grid, rows(count), keys, 3615, 2055);
        EXPECT_FALSE(grid.isColumnHidden(0));
        EXPECT_TRUE(grid.isColumnHidden(1));
        EXPECT_TRUE(grid.isColumnHidden(2));
        float widthLeft = 0;
        float heightLeft = 0;
        FitGridWidth(grid, widthLeft, heightLeft, false);
        // The viewport's left offset inside the grid takes in the frame and whatever stands left
        // of the cells.
        const float edge = pixelsToTwips(grid.viewport()->mapTo(&grid, QPoint(0, 0)).x());
        const float column = pixelsToTwips(grid.horizontalHeader()->sectionSize(0));
        // more rows than the grid shows: room for the scroll bar
        const float bar = count > 100 ? 260 : 0;
        EXPECT_NEAR(twipGeometry(grid).width, edge + bar + column + pixelsToTwips(grid.frameWidth()), kTwipsPerPixel)
            << count;
        // What is left over is the key column plus the right frame line; one pixel of tolerance
        // absorbs the rounding between twips and pixels.
        EXPECT_NEAR(widthLeft, twipGeometry(grid).width - edge - bar, kTwipsPerPixel) << count;
        EXPECT_EQ(twipGeometry(grid).height, 2055);
    }
}

}  // namespace
}  // namespace tarnwick
