#pragma once
// The copy wizard on the job windows' real engine (application database, main window with the
// entries, a stand-in frame, user 1 logged on), with the wizard's entries too and the source
// alias "src" on the copy tests' SQLite database.
// Helpers drive the windows' controls as a user does and look at them.

#include "copydb/copy_wizard.h"
#include "core/copyplan/copy_plan.h"
#include "core/copyplan/tests/copy_source.h"

#include "jobs/tests/job_windows_fixture.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/framework/program_context.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>

namespace tarnwick::testing {

// The many-to-one tab's question on loading a table of one source table.
inline constexpr const char* kOneSourceQuestion =
    "Currently, only one source table is involved in this table copy.\r\n"
    "Click yes button to stay in this pane and do n-to-1 table mapping,\r\n"
    "or click no button to go to 1-to-1 table mapping pane.";

class WizardFixture : public JobWindowsFixture {
protected:
    void SetUp() override {
        JobWindowsFixture::SetUp();
        ProgramEntries entries;
        FillJobEntries(entries);
        FillCopyDbEntries(entries);
        main->setEntries(std::move(entries));
        sourceFile = makeSqliteFile("source.db", copy_source::sourceStatements());
        engine->AddDbAlias("src", sourceFile);
        InitCopyDB("1");
    }

    void TearDown() override {
        InitCopyDB("");
        JobWindowsFixture::TearDown();
    }

    // The window looked at as the user sees it, at its size and its smallest, and grabbed to the
    // build folder's pictures: every text shows whole.
    static void grabWindow(QWidget& window, const std::string& name) {
        EXPECT_EQ(LookAtWindow(window, "copydb-" + name), std::vector<std::string>{}) << name;
    }

    // A plan of the source's whole tables, as step 1 makes it.
    void planWhole(const std::vector<std::string>& tables) {
        CopyDatabase& plan = CopyJob();
        plan.SetSrcDbAlias(context->tableCache(), *engineRunner, "src");
        for (const std::string& name : tables) {
            auto table = std::make_shared<CopyTable>();
            table->Init(*engineRunner, plan, name, true, true);
            plan.CopyTables.Add(table, table->name);
        }
    }

    std::string sourceFile;
};

inline void pick(const QWidget& window, const char* box, const QString& text) {
    pick(findWidget<QComboBox>(window, box), text);
}

inline void type(const QWidget& window, const char* box, const QString& text) {
    findWidget<QLineEdit>(window, box).setText(text);
}

inline void click(const QWidget& window, const char* button) { findWidget<QPushButton>(window, button).click(); }

// The plan's target table names in plan order.
inline std::vector<std::string> planTables() {
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= CopyJob().CopyTables.Count(); ++i)
        names.push_back(CopyJob().CopyTables.Item(automation::Variant(i))->name);
    return names;
}

}  // namespace tarnwick::testing
