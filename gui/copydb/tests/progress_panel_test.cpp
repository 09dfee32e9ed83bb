// The progress panel: the callback's reports shown as the bar, the percentage and the action
// line; the bar's not-XOR fill; and a real copy run to PostgreSQL that drives the panel
// through the native library's callback, while a run of small tables never shows it.

#include "copydb/progress_window.h"
#include "copydb/show_prog_status.h"

#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "ado/connection.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "test_services.h"

using namespace tarnwick;
using tarnwick::testing::Server;

namespace {

// qRgb sets full opacity, so a pixel equals one of these two only if it is opaque and exactly that
// colour.
const QRgb kBlue = qRgb(0, 0, 128);
const QRgb kWhite = qRgb(255, 255, 255);

// A dialog's frame holding the panel, at the size of the copy wizard's run step.
struct Host {
    // The widget has its final size before the panel is laid out in it. It must be shown too: Qt
    // reports a child as not visible while its parent is hidden, and the tests read isVisible().
    Host() {
        widget.resize(520, 170);
        window = MakeProgressPanel(widget);
        widget.show();
    }
    std::string action() const { return window.txtAction->text().toStdString(); }
    // Turns a share of the bar's width into a pixel column. In an image 200 wide, 0.90 reads
    // column 180, and 1.0 would give 200, so it is held at 199. Row 1 is near the top edge, where
    // the tests expect plain fill.
    QRgb barPixel(double xFraction, int y = 1) const {
        const QImage& image = window.PicStatus->image();
        return image.pixel(std::min(image.width() - 1, static_cast<int>(xFraction * image.width())), y);
    }
    QWidget widget;
    ProgressWindow window;
};

TEST(ProgressPanelTest, PercentTexts) {
    // The percentage is rounded to the nearest whole: 0.4 gives 0 and 0.6 gives 1, and 99.6
    // already reads 100%. Fractions below 0 or above 1 are held at the ends.
    const std::vector<std::pair<float, const char*>> cases{{0.004f, "0%"},   {0.006f, "1%"}, {0.95f, "95%"},
                                                           {0.996f, "100%"}, {1.0f, "100%"}, {-0.5f, "0%"},
                                                           {7.0f, "100%"}};
    for (const auto& [fraction, text] : cases) EXPECT_EQ(PercentText(fraction).toStdString(), text) << fraction;
}

TEST(ProgressPanelTest, ReportsMoveTheBarAndTheActionLine) {
    Host host;
    EXPECT_FALSE(host.window.BaseFrame->isVisible());
    // The button surrounds the frame with a margin of 7 pixels on every side.
    EXPECT_EQ(host.window.BaseButton->geometry(), host.window.BaseFrame->geometry().adjusted(-7, -7, 7, 7));
    // From here to the end of the scope, the free functions below act on this host's panel.
    ProgressAttachment attached(host.window);
    SetProgressTask("Creating table [tgt].Track");
    ProgressCallback(500, 2);  // no start yet: nothing
    EXPECT_FALSE(host.window.BaseFrame->isVisible());

    // The second argument is the kind of report: 1 starts a transfer and gives its total, 2 gives
    // the records done so far, 3 ends it.
    ProgressCallback(1000, 1);
    EXPECT_TRUE(host.window.BaseFrame->isVisible());
    EXPECT_TRUE(host.window.BaseButton->isVisible());
    EXPECT_EQ(host.window.TaskName->text().toStdString(), "Creating table [tgt].Track");
    EXPECT_EQ(host.action(), "0 of 1000 records processed");
    EXPECT_EQ(host.barPixel(0.0), kWhite);

    // 950 of 1000 is 0.95 of the bar, so 0.90 is filled and 0.97 is not.
    ProgressCallback(950, 2);
    EXPECT_EQ(host.action(), "950 of 1000 records processed");
    EXPECT_EQ(host.barPixel(0.90), kBlue);
    EXPECT_EQ(host.barPixel(0.97), kWhite);
    host.window.PicStatus->grab().save(QString::fromStdString(tarnwick::testing::testDir() + "/percent_bar_95.png"));
    host.widget.grab().save(QString::fromStdString(tarnwick::testing::testDir() + "/progress_panel.png"));

    // A negative count is ignored and the last good report stays on show.
    ProgressCallback(-1, 2);
    EXPECT_EQ(host.action(), "950 of 1000 records processed");
    ProgressCallback(1000, 3);
    EXPECT_EQ(host.action(), "1000 of 1000 records processed");
    EXPECT_EQ(host.barPixel(0.999), kBlue);
    // Text set directly replaces the record count on the same line.
    SetProgressAction("Creating index IX on [tgt].Track( a)");
    EXPECT_EQ(host.action(), "Creating index IX on [tgt].Track( a)");
}

TEST(ProgressPanelTest, BarFillAndInvertedText) {
    Host host;
    PercentBar& bar = *host.window.PicStatus;
    struct Case {
        float fraction;
        double bluePart;  // the bar's share that is dark blue at its top row
    };
    // Even 0.004 colours the leftmost pixel, although its percentage reads 0%; at a fraction of
    // exactly 0 that pixel is white.
    for (const Case c : {Case{0.004f, 0.0}, Case{0.006f, 0.0}, Case{0.95f, 0.94}, Case{1.0f, 0.999}}) {
        DrawPercentBar(bar, c.fraction);
        EXPECT_EQ(host.barPixel(c.bluePart), kBlue) << c.fraction;
        // A full bar has no unfilled part to look at, so only the partial ones are probed 0.02
        // past their end.
        if (c.fraction < 1) {
            EXPECT_EQ(host.barPixel(std::min(1.0, c.fraction + 0.02)), kWhite) << c.fraction;
        }
    }
    // at 100 % the percentage is written in white on dark blue
    const QImage& image = bar.image();
    int white = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) white += image.pixel(x, y) == kWhite;
    EXPECT_GT(white, 0);
    // Some white has to be there for the digits, but less than a quarter of the image, or the
    // background would not be filled.
    EXPECT_LT(white, image.width() * image.height() / 4);
}

TEST(ProgressPanelTest, DetachHidesAndForgetsThePanel) {
    Host host;
    {
        ProgressAttachment attached(host.window);
        ProgressCallback(600, 1);
        EXPECT_TRUE(host.window.BaseFrame->isVisible());
    }
    EXPECT_FALSE(host.window.BaseFrame->isVisible());
    // A start report that arrives after the attachment has ended must not bring the panel back.
    ProgressCallback(600, 1);
    EXPECT_FALSE(host.window.BaseFrame->isVisible());
    SetProgressTask("late");
    // The label was never set while attached, so it is still empty if the late text was dropped.
    EXPECT_EQ(host.window.TaskName->text().toStdString(), "");
}

class ProgressRunTest : public tarnwick::testing::ProgramFixture {};

// Small has exactly 500 rows and must not bring up the panel; Big has 1200 and must. Both copies
// go through the same plan and the same labels.
TEST_F(ProgressRunTest, CopyRunDrivesThePanelOnlyForLargeTransfers) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    engine->AddDbAlias(
        "src",
        makeSqliteFile("source.db", {"CREATE TABLE Big (id INTEGER, name TEXT)", "CREATE TABLE Small (id INTEGER)",
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 1200) INSERT INTO Big SELECT i, 'n' || i FROM n",
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < 500) INSERT INTO Small SELECT i FROM n"}));
    std::shared_ptr<ado::Connection> target = addServerAlias("tgt", source);
    // Makes this run's table names its own on the server.
    const std::string suffix = tarnwick::testing::uniqueName("");
    CopyDatabase plan;
    plan.CopyDBInit("1");
    plan.srcAlias = "src";
    plan.SetTgtDbAlias(context->tableCache(), *engineRunner, "tgt");
    auto add = [&](const std::string& name) {
        auto table = std::make_shared<CopyTable>();
        table->Init(*engineRunner, plan, name, false, true);
        // Init has already read the source table by its plain name, so the suffix changes only the
        // target's name. It has to be added before the table joins the plan, where that name is
        // also its key.
        table->name += suffix;
        // Dropping a table that is not there throws, and that is the usual case here.
        try {
            target->execute("DROP TABLE \"" + table->name + "\"");
        } catch (...) {
        }
        plan.CopyTables.Add(table, table->name);
    };
    Host host;
    ProgressPanelLabels labels;

    add("Small");
    {
        ProgressAttachment attached(host.window);
        ProgramEngineRunner shownByTheWindow(*context, &host.widget);
        plan.CloneTables(shownByTheWindow, "", nullptr, &labels);
        // Lets waiting events be handled before the panel is read, so a show that was still
        // pending would be noticed.
        QApplication::processEvents();
        EXPECT_FALSE(host.window.BaseFrame->isVisible());
        // The task label is written even when the panel stays hidden.
        EXPECT_EQ(host.window.TaskName->text().toStdString(), "Creating table [tgt].Small" + suffix);
    }

    // Without this the second run would create Small again.
    plan.CopyTables.Clear();
    add("Big");
    {
        ProgressAttachment attached(host.window);
        ProgramEngineRunner shownByTheWindow(*context, &host.widget);
        plan.CloneTables(shownByTheWindow, "", nullptr, &labels);
        QApplication::processEvents();
        // Read inside the scope, since the end of the attachment hides the panel.
        EXPECT_TRUE(host.window.BaseFrame->isVisible());
        EXPECT_EQ(host.action(), "1200 of 1200 records processed");
        EXPECT_EQ(host.window.TaskName->text().toStdString(), "Creating table [tgt].Big" + suffix);
    }
    EXPECT_FALSE(host.window.BaseFrame->isVisible());
    // Both copies must exist by now: these drops are not guarded, so a table that was never made
    // fails the test.
    for (const char* table : {"Small", "Big"}) target->execute(std::string("DROP TABLE \"") + table + suffix + "\"");
}

}  // namespace
