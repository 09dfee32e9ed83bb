/*
 * Checks how a file dialog turns its pipe-separated filter and its settings into a request for the
 * chooser, and how the answer comes back as FileName. The chooser replays its answers in order, so
 * they are queued before the first ShowOpen or ShowSave.
 */
#include "common/dialogs/shared_file_dialog.h"

#include "common/testing/scripted_file_chooser.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::ScriptedFileChooser;

namespace {

TEST(SharedFileDialogTest, FiltersInQtsForm) {
    struct Case {
        const char* filter;
        QStringList qt;
    };
    // Labels and patterns alternate between the pipes. In the result "*.*" becomes "*" and
    // semicolons become blanks. A label that does not show its pattern gets it appended, as in
    // "Workspace Files (*.zelk)".
    for (const Case& c : {
             Case{"Text (*.txt)|*.txt|All (*.*)|*.*", {"Text (*.txt)", "All (*)"}},
             Case{"Workspace Files|*.zelk", {"Workspace Files (*.zelk)"}},
             Case{"Data (*.txt;*.csv)|*.txt;*.csv", {"Data (*.txt *.csv)"}},
             Case{"All (*.*)|", {"All (*)"}},
             Case{"", {}},
         }) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtFileFilters(c.filter), c.qt);
    }
}

TEST(SharedFileDialogTest, ChoiceFillsFileNameCancelKeepsItAndTheNextDialogStartsInItsFolder) {
    auto chooser = std::make_shared<ScriptedFileChooser>();
    chooser->expectOpen("/data/logs/run.log").expectSave(std::nullopt).expectOpen("/other/a.txt");
    SharedFileDialog dialog(chooser);
    dialog.setFilter("Log (*.log)|*.log|All (*.*)|*.*");
    // The filter index counts from 1 and the request's selectedFilter from 0, so 2 arrives as 1.
    dialog.setFilterIndex(2);
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), "/data/logs/run.log");
    const FileRequest& first = chooser->requests().at(0);
    EXPECT_EQ(first.title, "Open");
    EXPECT_EQ(first.filters, QStringList({"Log (*.log)", "All (*)"}));
    EXPECT_EQ(first.selectedFilter, 1);

    dialog.ShowSave();
    EXPECT_EQ(dialog.FileName(), "/data/logs/run.log");
    EXPECT_EQ(chooser->requests().at(1).folder, "/data/logs");
    EXPECT_EQ(chooser->requests().at(1).title, "Save As");

    // An explicit start folder wins over the folder of the last chosen file, and a set title
    // replaces the default one.
    dialog.setInitDir("/srv");
    dialog.setDialogTitle("Load Workspace");
    dialog.ShowOpen();
    EXPECT_EQ(chooser->requests().at(2).folder, "/srv");
    EXPECT_EQ(chooser->requests().at(2).title, "Load Workspace");
    EXPECT_EQ(dialog.FileName(), "/other/a.txt");
}

}  // namespace
