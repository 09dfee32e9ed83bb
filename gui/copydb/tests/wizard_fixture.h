#pragma once
// The copy wizard on a real engine: a fresh application database, the main window as the
// program's default instance with the wizard's entries, a stand-in frame that owns the
// windows, user 1 logged on, and the source alias "src" on the copy tests' SQLite database.
// Helpers drive the windows' controls as a user does and grab them to pictures.

#include "copydb/copy_plan.h"
#include "copydb/copy_wizard.h"
#include "copy_source.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/program_context.h"
#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>

namespace tarnwick::testing {

class WizardFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        frame = std::make_unique<QWidget>();
        context->setFrame(frame.get());
        context->setUserId("1");
        main = &context->defaultInstance<FormMain>();
        ProgramEntries entries;
        FillCopyDbEntries(entries);
        main->setEntries(std::move(entries));
        sourceFile = makeSqliteFile("source.db", copy_source::sourceStatements());
        engine->AddDbAlias("src", sourceFile);
        InitCopyDB("1");
    }

    void TearDown() override {
        InitCopyDB("");
        frame.reset();
        ProgramFixture::TearDown();
    }

    // The main window's menu item or toolbar button of that name, triggered.
    void trigger(const char* name) {
        auto* action = main->findChild<QAction*>(QLatin1String(name));
        if (!action) throw WidgetNotFound(std::string("no item ") + name);
        action->trigger();
    }

    // The window grabbed to a picture in the run's folder of pictures.
    static void grabWindow(QWidget& window, const std::string& name) {
        const QString folder = QString::fromStdString(testDir() + "/copydb-windows");
        QDir().mkpath(folder);
        window.grab().save(folder + "/" + QString::fromStdString(name) + ".png");
    }

    // A plan of the source's whole tables, as step 1 makes it.
    void planWhole(const std::vector<std::string>& tables) {
        CopyDatabase& plan = CopyJob();
        plan.SetSrcDbAlias(*context, "src");
        for (const std::string& name : tables) {
            auto table = std::make_shared<CopyTable>();
            table->Init(*context, plan, name, true, true);
            plan.CopyTables.Add(table, table->name);
        }
    }

    std::unique_ptr<QWidget> frame;
    FormMain* main = nullptr;
    std::string sourceFile;
};

// A pick in a combo box as the user makes it: the text, then the click.
inline void pick(QComboBox& box, const QString& text) {
    const int index = box.findText(text);
    if (index < 0) throw WidgetNotFound("no entry " + text.toStdString() + " in " + box.objectName().toStdString());
    box.setCurrentIndex(index);
    Q_EMIT box.activated(index);
}

inline void pick(const QWidget& window, const char* box, const QString& text) {
    pick(findWidget<QComboBox>(window, box), text);
}

inline void type(const QWidget& window, const char* box, const QString& text) {
    findWidget<QLineEdit>(window, box).setText(text);
}

inline void click(const QWidget& window, const char* button) { findWidget<QPushButton>(window, button).click(); }

inline QStringList entries(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
    return texts;
}

// The plan's target table names in plan order.
inline std::vector<std::string> planTables() {
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= CopyJob().CopyTables.Count(); ++i)
        names.push_back(CopyJob().CopyTables.Item(automation::Variant(i))->name);
    return names;
}

}  // namespace tarnwick::testing
