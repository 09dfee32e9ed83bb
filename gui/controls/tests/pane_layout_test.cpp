/*
 * Checks the pane arithmetic on plain numbers, without widgets: tag tokens are read and written,
 * tags become panes, panes share a length, and the sashes between them are hit and dragged. The
 * sash tests arrange first, because the sash positions and pane sizes they work on come from
 * ArrangePanes. A drag then runs from BeginDrag through DragSash to EndDrag, with DragLast
 * carrying the last applied point from call to call. The gap between neighbouring panes is 40
 * twips here, and a sash position is the middle of that gap.
 */
#include "controls/pane_layout.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// A stacked layout whose panes have the given limits and current heights, all visible.
PaneLayout stacked(const std::vector<std::pair<float, float>>& minAndHeight, float width = 3135) {
    // Each pane starts at 0, 0, since ArrangePanes works out the tops from the sizes. The maximum
    // of 50000 leaves room for the growth in these tests; those about the maximum lower it
    // afterwards.
    PaneLayout layout;
    for (const auto& [paneMin, height] : minAndHeight) {
        Pane pane;
        pane.present = true;
        pane.visible = true;
        pane.PaneMin = paneMin;
        pane.PaneMax = 50000;
        pane.rect = {0, 0, width, height};
        layout.Panes.push_back(pane);
    }
    return layout;
}

}  // namespace

TEST(PaneTagTest, TokensAreReadAndWritten) {
    struct Read {
        std::string tag, token, dflt, value;
    };
    // An entry that is present but empty gives the empty text and not the default, as the last
    // case shows with its unused 9.
    const std::vector<Read> reads = {
        {"PaneNum=2;PaneMin=720;PaneMax=50000;", "PaneMax", "10000", "50000"},
        {"PaneNum=2;PaneMin=720;PaneMax=50000", "PaneMax", "10000", "10000"},  // no closing ";"
        {"PaneNum=2;panemin=720;", "PaneMin", "0", "720"},                     // any letter case
        {"PaneNum=2;", "PaneMin", "0", "0"},
        {"", "PaneNum", "", ""},
        {"Other=1;PaneNum=3;x", "PaneNum", "", "3"},
        {"PaneNum=;", "PaneNum", "9", ""},
    };
    for (const Read& r : reads) EXPECT_EQ(TagToken(r.tag, r.token, r.dflt), r.value) << r.tag;

    struct Write {
        std::string tag, token, value, result;
    };
    // Writing drops the old entry and appends the new one in the caller's spelling, so the order
    // of the tokens can change. A tag that does not end in a semicolon gets one first, which is
    // why even the empty tag ends up with a leading semicolon.
    const std::vector<Write> writes = {
        {"PaneNum=1;PaneMin=100;", "PaneMin", "480", "PaneNum=1;PaneMin=480;"},
        {"PaneMin=100;PaneNum=1;", "panemin", "480", "PaneNum=1;panemin=480;"},
        {"", "PaneNum", "1", ";PaneNum=1;"},
        {"PaneNum=1", "PaneMin", "5", "PaneNum=1;PaneMin=5;"},
        {"PaneNum=1;PaneMin=7", "PaneMin", "5", "PaneNum=1;PaneMin=7;PaneMin=5;"},  // no ";": the old entry stays
    };
    for (const Write& w : writes) EXPECT_EQ(WithTagToken(w.tag, w.token, w.value), w.result) << w.tag;
}

TEST(PaneTagTest, ControlsWithoutAUsablePaneNumberAreNoPanes) {
    PaneLayout layout;
    // The result holds one number per control in the order given, with 0 for a control that is no
    // pane. When two controls ask for the same number, the earlier one keeps it.
    const std::vector<int> numbers = layout.LoadPanes({
        "PaneNum=2;PaneMin=720;PaneMax=50000",  // 2, maximum 10000
        "PaneMin=5;",                           // missing
        "PaneNum=x;",                           // not a number
        "PaneNum=7;",                           // out of range
        "PaneNum=2;",                           // taken
        "PaneNum=1;PaneMin=100;",
    });
    EXPECT_EQ(numbers, (std::vector<int>{2, 0, 0, 0, 0, 1}));
    // Panes is indexed by the pane number less one, so the count must hold before the elements
    // below are read.
    ASSERT_EQ(layout.PaneCount(), 6);
    EXPECT_EQ(layout.Panes[1].PaneMin, 720);
    EXPECT_EQ(layout.Panes[1].PaneMax, 10000);
    EXPECT_EQ(layout.Panes[0].PaneMin, 100);
    EXPECT_FALSE(layout.Panes[2].present);
}

TEST(PaneArrangementTest, ThreePassesShareTheLength) {
    struct Case {
        const char* what;
        float height;
        std::vector<std::pair<float, float>> panes;  // minimum, current height
        // A sash position is top + size + 20 and is kept for the last pane too, where it lies
        // beyond the container: 1255 + 1745 + 20 = 3020 for a height of 3000. SashCount leaves
        // that one out.
        std::vector<float> sizes, tops, sashes;
    };
    // The sash comes off the height first: 3000 leaves 2960, of which the first pane keeps 1215
    // and the last gets 1745. At 900 there are 860 to share, so the last pane holds its minimum of
    // 720 and the first drops to 140. At 50 only 10 are left, and they go to the first pane
    // although its minimum is 100.
    const std::vector<Case> cases = {
        {"current sizes", 3000, {{100, 1215}, {720, 50000}}, {1215, 1745}, {0, 1255}, {1235, 3020}},
        {"growth to the last pane", 4000, {{100, 1215}, {720, 1745}}, {1215, 2745}, {0, 1255}, {1235, 4020}},
        {"shrinking down to the minimums", 900, {{100, 1215}, {720, 1745}}, {140, 720}, {0, 180}, {160, 920}},
        {"smaller than the minimums", 50, {{100, 1215}, {720, 1745}}, {10, 0}, {0, 50}, {30, 70}},
        {"smaller than the sash", 20, {{100, 1215}, {720, 1745}}, {-20, 0}, {0, 20}, {0, 40}},
        {"the maximum bounds the growth only", 20000, {{720, 0}}, {20000}, {0}, {20020}},
    };
    for (const Case& c : cases) {
        PaneLayout layout = stacked(c.panes);
        ASSERT_TRUE(layout.ArrangePanes(3135, c.height)) << c.what;
        EXPECT_EQ(layout.SashCount, static_cast<std::int32_t>(c.panes.size()) - 1) << c.what;
        for (std::size_t i = 0; i < c.panes.size(); ++i) {
            EXPECT_EQ(layout.Panes[i].Size, c.sizes[i]) << c.what << " pane " << i + 1;
            // Size may go negative, as the -20 at height 20 shows, and the following tops are
            // still counted from it; only the rectangle's height is held at zero.
            EXPECT_EQ(layout.Panes[i].rect, (TwipRect{0, c.tops[i], 3135, std::max(c.sizes[i], 0.0f)})) << c.what;
        }
        EXPECT_EQ(layout.SashPositions, c.sashes) << c.what;
    }

    PaneLayout wide = stacked({{720, 720}});
    wide.Panes[0].PaneMax = 10000;
    wide.ArrangePanes(3135, 20000);
    EXPECT_EQ(wide.Panes[0].Size, 10720);  // 720 from pass 1, at most 10000 more from pass 3
}

TEST(PaneArrangementTest, HiddenPanesTakeNoPlaceAndSideBySideUsesWidths) {
    PaneLayout layout = stacked({{100, 600}, {100, 600}, {100, 600}});
    layout.Vertical = false;
    // Side by side, the widths are the current sizes and the old heights of 99 do not matter. Of
    // 2000, pane 1 keeps 600, one sash takes 40, and pane 3 gets the remaining 1360.
    for (Pane& pane : layout.Panes) pane.rect = {0, 0, 600, 99};
    layout.Panes[1].visible = false;
    layout.Panes[1].rect = {5, 5, 600, 99};
    ASSERT_TRUE(layout.ArrangePanes(2000, 1500));
    EXPECT_EQ(layout.SashCount, 1);
    EXPECT_EQ(layout.Panes[0].rect, (TwipRect{0, 0, 600, 1500}));
    EXPECT_EQ(layout.Panes[2].rect, (TwipRect{640, 0, 1360, 1500}));
    EXPECT_EQ(layout.Panes[1].rect, (TwipRect{5, 5, 600, 99}));  // left where it was
    EXPECT_EQ(layout.SizingPointer(), MousePointer::SizeWE);

    // With no visible pane there is nothing to arrange: the call returns false and the rectangles
    // keep their earlier values.
    for (Pane& pane : layout.Panes) pane.visible = false;
    EXPECT_FALSE(layout.ArrangePanes(2000, 1500));
    EXPECT_EQ(layout.Panes[0].rect, (TwipRect{0, 0, 600, 1500}));
}

TEST(PaneArrangementTest, FourteenVisiblePanesEachHaveASash) {
    std::vector<std::pair<float, float>> panes(14, {0, 100});
    PaneLayout layout = stacked(panes);
    // The height fits exactly, 1400 for the panes and 520 for the sashes, so each pane keeps its
    // 100 and the tops are 140 apart. The thirteenth pane ends at 1780, which puts its sash at
    // 1800.
    ASSERT_TRUE(layout.ArrangePanes(3135, 14 * 100 + 13 * 40));
    EXPECT_EQ(layout.SashCount, 13);
    ASSERT_EQ(layout.SashPositions.size(), 14u);
    EXPECT_EQ(layout.SashPositions[12], 13 * 140 - 20);
    EXPECT_EQ(layout.SashAt(100, 13 * 140 - 20, 3135, 2000), 12);
}

TEST(PaneSashTest, HitTestAndPointer) {
    PaneLayout layout = stacked({{100, 1215}, {720, 50000}});
    layout.ArrangePanes(3135, 3000);
    struct Case {
        float x, y;
        int sash;
    };
    // The sash at 1235 spans 1215 to 1255 with both ends excluded, and x must lie strictly between
    // 0 and the width.
    const std::vector<Case> cases = {
        {100, 1235, 0},  {100, 1216, 0}, {100, 1254, 0},   {100, 1215, -1},
        {100, 1255, -1}, {0, 1235, -1},  {3135, 1235, -1}, {100, 3020, -1},  // the last pane has no sash after it
    };
    for (const Case& c : cases) EXPECT_EQ(layout.SashAt(c.x, c.y, 3135, 3000), c.sash) << c.x << "," << c.y;
    EXPECT_EQ(layout.SashPointer(100, 1235, 3135, 3000), MousePointer::SizeNS);
    EXPECT_EQ(layout.SashPointer(100, 100, 3135, 3000), MousePointer::Arrow);
}

TEST(PaneSashTest, DragStopsAtTheLimitsAndResumesFromTheLastAppliedPoint) {
    PaneLayout layout = stacked({{100, 1215}, {720, 50000}});
    layout.ArrangePanes(3135, 3000);
    ASSERT_TRUE(layout.BeginDrag(500, 1235));
    EXPECT_TRUE(layout.Dragging);
    // SashBefore and SashAfter are pane numbers counted from 1, while SashAt gives an index
    // counted from 0.
    EXPECT_EQ(layout.SashBefore, 1);
    EXPECT_EQ(layout.SashAfter, 2);
    EXPECT_EQ(layout.DragLast, 1235);

    // Down by 1200: the lower pane stops at its minimum of 720.
    EXPECT_TRUE(layout.DragSash(2435));
    // The lower pane can give up only 1745 - 720 = 1025 of the 1200 asked for, so the upper one
    // grows to 2240. DragLast still takes the pointer's 2435, not the place where the sash
    // stopped.
    EXPECT_EQ(layout.Panes[0].rect.height, 2240);
    EXPECT_EQ(layout.Panes[1].rect, (TwipRect{0, 2280, 3135, 720}));
    EXPECT_EQ(layout.DragLast, 2435);

    EXPECT_FALSE(layout.DragSash(2600));  // further down: nothing, DragLast stays
    EXPECT_FALSE(layout.DragSash(2500));  // back, but not yet past the last applied point
    EXPECT_EQ(layout.DragLast, 2435);
    EXPECT_TRUE(layout.DragSash(2400));  // past it: the sash follows by 35
    EXPECT_EQ(layout.Panes[0].rect.height, 2205);
    EXPECT_EQ(layout.Panes[1].rect, (TwipRect{0, 2245, 3135, 755}));

    // Up past the upper pane's minimum of 100.
    EXPECT_TRUE(layout.DragSash(0));
    EXPECT_EQ(layout.Panes[0].rect.height, 100);
    EXPECT_EQ(layout.Panes[1].rect, (TwipRect{0, 140, 3135, 2860}));
    EXPECT_FALSE(layout.DragSash(0));

    // The end of a drag applies its own last movement: from DragLast 0 to 300 the upper pane grows
    // from 100 to 400.
    EXPECT_TRUE(layout.EndDrag(300));
    EXPECT_FALSE(layout.Dragging);
    EXPECT_EQ(layout.Panes[0].rect.height, 400);
    EXPECT_FALSE(layout.EndDrag(500));  // no drag any more
}

TEST(PaneSashTest, MaximumsBoundTheDragAndAPressBeforeThePanesStartsNothing) {
    PaneLayout layout = stacked({{0, 1000}, {0, 1000}});
    layout.Panes[0].PaneMax = 1100;
    layout.Panes[1].PaneMax = 1050;
    // 2040 is exactly two panes of 1000 and one sash, so nothing grows or shrinks and the sash
    // lies at 1020, where the drag begins.
    layout.ArrangePanes(3135, 2040);
    ASSERT_TRUE(layout.BeginDrag(10, 1020));
    layout.DragSash(1520);  // the upper pane may grow by 100 only
    EXPECT_EQ(layout.Panes[0].rect.height, 1100);
    layout.DragSash(20);  // the lower pane may grow by 50 from 900... to 1050
    EXPECT_EQ(layout.Panes[1].rect.height, 1050);
    EXPECT_EQ(layout.Panes[0].rect.height, 950);

    PaneLayout other = stacked({{0, 1000}, {0, 1000}});
    other.ArrangePanes(3135, 2040);
    EXPECT_FALSE(other.BeginDrag(10, 0));  // at the first pane's top: no pane before it
    EXPECT_FALSE(other.Dragging);
}
