/*
 * Table-driven tests of the arithmetic that places controls when their container changes size; no
 * widgets are created. ProportionalLayout is driven in two steps: RecordControl takes a control's
 * place relative to the base size, and RelayoutControl turns that record into a place for a new
 * container. TabItemResizer instead works from the old and new size of a tab control. The
 * remaining tests cover finding records by name and parsing the text lines that describe a layout.
 * Lengths are floats in twips, and computed places are compared with a float tolerance.
 */
#include "controls/proportional_layout.h"
#include "controls/tab_item_resizer.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// The base size has to be set before RecordControl is called, because a record is taken relative
// to it.
ProportionalLayout baseOf(float width, float height) {
    ProportionalLayout layout;
    layout.BaseWidth = width;
    layout.BaseHeight = height;
    return layout;
}

void expectRect(const TwipRect& actual, const TwipRect& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.left, expected.left) << what;
    EXPECT_FLOAT_EQ(actual.top, expected.top) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

}  // namespace

// The container is twice as wide as the base and equally high. A text box scales its left and
// width, while a label or button keeps its size and moves its centre: the button's centre 250 goes
// to 500, and less half of 300 that gives left 350. A scroll bar scales along its length only. The
// combo box comes back with height 0 and RectKeepHeight, so that height must not be applied to the
// control.
TEST(ProportionalLayoutTest, ControlsKeepTheirFractionsByKind) {
    const ProportionalLayout layout = baseOf(3135, 4935);
    struct Case {
        const char* what;
        ControlKind kind;
        TwipRect recorded;
        TwipRect placed;  // in a container of 6270 x 4935
        Placement::Kind placement = Placement::Kind::Rect;
    };
    const std::vector<Case> cases = {
        {"text box", ControlKind::Other, {120, 500, 2895, 3570}, {240, 500, 5790, 3570}},
        {"label", ControlKind::Label, {0, 0, 735, 255}, {367.5, 0, 735, 255}},
        {"button", ControlKind::CommandButton, {100, 200, 300, 300}, {350, 200, 300, 300}},
        {"combo box", ControlKind::ComboBox, {0, 240, 3135, 315}, {0, 240, 6270, 0}, Placement::Kind::RectKeepHeight},
        {"horizontal bar", ControlKind::HScrollBar, {0, 4000, 3135, 255}, {0, 4000, 6270, 255}},
        {"vertical bar", ControlKind::VScrollBar, {2880, 0, 255, 4935}, {5760, 0, 255, 4935}},
        {"list box", ControlKind::ListBox, {120, 500, 2895, 3570}, {240, 500, 5790, 3570}},
    };
    for (const Case& c : cases) {
        const ControlRecord record = layout.RecordControl(c.kind, false, c.recorded, {});
        // The two closing zeros stand for the frame's size and mean that there is no frame, so no
        // frame limit cuts the place.
        const Placement placement = layout.RelayoutControl(record, c.kind, 6270, 4935, 0, 0);
        EXPECT_EQ(placement.kind, c.placement) << c.what;
        expectRect(placement.rect, c.placed, c.what);
    }

    const ControlRecord line = layout.RecordControl(ControlKind::Line, false, {}, {0, 100, 3135, 100});
    const Placement ends = layout.RelayoutControl(line, ControlKind::Line, 6270, 9870, 0, 0);
    EXPECT_EQ(ends.kind, Placement::Kind::Line);
    EXPECT_FLOAT_EQ(ends.line.x2, 6270);
    EXPECT_FLOAT_EQ(ends.line.y1, 200);

    // A "WHOLE" control fills the container whatever its kind.
    for (ControlKind kind : {ControlKind::Other, ControlKind::Label, ControlKind::Frame}) {
        const ControlRecord whole = layout.RecordControl(kind, true, {10, 10, 20, 20}, {});
        expectRect(layout.RelayoutControl(whole, kind, 6270, 2000, 0, 0).rect, {0, 0, 6270, 2000}, "whole");
    }
}

// The container equals the base here, so each change comes from the frame's limits. A side that
// runs over is cut to end 20 before the edge: 3000 - 100 - 20 = 2880. The minimum width is applied
// after the cut, so 3000 - 1500 - 20 = 1480 becomes 1900 even though the box then passes the edge.
// A height of 2000 - 2100 - 20 = -120 becomes 0.
TEST(ProportionalLayoutTest, InsideAFrame) {
    const ProportionalLayout layout = baseOf(3135, 4935);
    struct Case {
        const char* what;
        ControlKind kind;
        TwipRect recorded;
        float frameWidth, frameHeight;
        TwipRect placed;
    };
    const std::vector<Case> cases = {
        {"narrow text box widened", ControlKind::Other, {150, 300, 1000, 315}, 3000, 2000, {150, 300, 1900, 315}},
        {"wide text box cut at the frame",
         ControlKind::Other,
         {100, 300, 2950, 315},
         3000,
         2000,
         {100, 300, 2880, 315}},
        {"cut below 1845 becomes 1900", ControlKind::Other, {1500, 300, 1600, 315}, 3000, 2000, {1500, 300, 1900, 315}},
        {"height cut at the frame", ControlKind::Other, {100, 1800, 2000, 500}, 3000, 2000, {100, 1800, 2000, 180}},
        {"height never negative", ControlKind::Other, {100, 2100, 2000, 500}, 3000, 2000, {100, 2100, 2000, 0}},
        {"labels at least 10 from the frame's edge",
         ControlKind::Label,
         {0, 0, 735, 255},
         3000,
         2000,
         {10, 10, 735, 255}},
    };
    for (const Case& c : cases) {
        const ControlRecord record = layout.RecordControl(c.kind, false, c.recorded, {});
        expectRect(layout.RelayoutControl(record, c.kind, 3135, 4935, c.frameWidth, c.frameHeight).rect, c.placed,
                   c.what);
    }
}

TEST(ProportionalLayoutTest, RecordsAreFoundByNameWithoutRegardToCase) {
    ProportionalLayout layout = baseOf(100, 100);
    layout.Add("DBO_Label1", layout.RecordControl(ControlKind::Label, false, {1, 2, 3, 4}, {}));
    EXPECT_NE(layout.Find("dbo_label1"), nullptr);
    EXPECT_EQ(layout.Find("DBO_Label2"), nullptr);
    // A name that differs only in case counts as a duplicate: Add throws and the number of records
    // stays at 1.
    EXPECT_THROW(layout.Add("DBO_LABEL1", {}), automation::EngineError);
    EXPECT_EQ(layout.RecordCount(), 1);
}

TEST(LayoutLineTest, PartsAndErrors) {
    const LayoutLine line = ParseLayoutLine("DBO_AliasCombo, 0, 240, 3135, 315");
    EXPECT_EQ(line.name, "DBO_AliasCombo");
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.top, 240);
    EXPECT_EQ(line.width, 3135);
    EXPECT_EQ(line.height, 315);
    EXPECT_EQ(ParseLayoutLine(" DBO_ColumnList ,-74880,1560,2895,2595, extra ").left, -74880);
    EXPECT_EQ(SplitLayoutLine(" a , b,,c "), (std::vector<std::string>{"a", "b", "", "c"}));

    // Fifty additions to the name make 51 parts, the most that a line may have. Parts after the
    // fifth are accepted and ignored.
    std::string parts51 = "x";
    for (int i = 1; i < 51; ++i) parts51 += ",1";
    EXPECT_EQ(ParseLayoutLine(parts51).height, 1);

    struct Bad {
        std::string line, description;
    };
    const std::vector<Bad> bad = {
        {"DBO_Label1, 0, 0, 735",
         "Layout line \"DBO_Label1, 0, 0, 735\" has 4 parts; it needs a name and four numbers."},
        {"", "Layout line \"\" has 1 parts; it needs a name and four numbers."},
        {parts51 + ",1", "Layout line \"" + parts51 + ",1\" has 52 parts; it needs a name and four numbers."},
        {"DBO_Label1, 0, top, 735, 255",
         "Layout line \"DBO_Label1, 0, top, 735, 255\" has \"top\" where a number of twips belongs."},
    };
    for (const Bad& b : bad) {
        try {
            ParseLayoutLine(b.line);
            // Reached only when nothing was thrown; without it an accepted bad line would go
            // unnoticed.
            ADD_FAILURE() << "accepted " << b.line;
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.description(), b.description);
        }
    }
}

// Top and height scale with the tab control's height, but the width changes by as many twips as
// the tab control's: 500 x 5000 / 4305 = 580.72 and 4000 - (3135 - 2895) = 3760. A top that would
// lie higher is set to 320, which is 20 below the 300 passed in. The cut list box would be 3800 x
// 2000 / 4305 = 1765 high and end at 2085, so it gets 2000 - 320 = 1680.
TEST(TabItemResizerTest, PlacesForTheTabControlsNewSize) {
    struct Case {
        const char* what;
        ControlKind kind;
        TwipRect recorded;
        float w, h;
        TabItemPlacement placed;
    };
    const std::vector<Case> cases = {
        {"list box", ControlKind::ListBox, {120, 500, 2895, 645}, 4000, 5000, {580.72009f, 3760, 749.12891f, false}},
        {"label keeps its width, stays below the tabs",
         ControlKind::Label,
         {120, 100, 735, 255},
         4000,
         5000,
         {320, 735, 255, false}},
        {"list box cut at the bottom",
         ControlKind::ListBox,
         {120, 400, 2895, 3800},
         3135,
         2000,
         {320, 2895, 1680, false}},
        {"combo box keeps its height",
         ControlKind::ComboBox,
         {120, 800, 2895, 315},
         4000,
         5000,
         {929.15216f, 3760, 315, true}},
        {"text box keeps its height", ControlKind::Other, {120, 800, 2895, 315}, 2000, 4305, {800, 1760, 315, false}},
    };
    for (const Case& c : cases) {
        TabItemResizer item;
        item.left = c.recorded.left;
        item.top = c.recorded.top;
        item.Width = c.recorded.width;
        item.Height = c.recorded.height;
        item.Wo = 3135;
        item.Ho = 4305;
        const TabItemPlacement placed = item.Placement(c.kind, c.w, c.h, 300);
        EXPECT_FLOAT_EQ(placed.top, c.placed.top) << c.what;
        EXPECT_FLOAT_EQ(placed.width, c.placed.width) << c.what;
        EXPECT_FLOAT_EQ(placed.height, c.placed.height) << c.what;
        EXPECT_EQ(placed.keepHeight, c.placed.keepHeight) << c.what;
    }
}
