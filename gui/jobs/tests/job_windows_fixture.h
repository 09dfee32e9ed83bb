#pragma once
// The job windows on a real engine: a fresh application database, the job-type words, the
// main window as the program's default instance with the jobs' entries, a stand-in frame that
// owns the windows, and user 1 logged on. Helpers drive the windows' controls as a user does.

#include "jobs/dlg_col_edit2.h"
#include "jobs/dlg_data_trans.h"
#include "jobs/job_entries.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

namespace tarnwick::testing {

// What a job editor tells a user without a registration.
inline constexpr const char* kRegistrationNotice =
    "As a user with no Zelk database registration, you can define a \r\n"
    "temperary job and execute it, but you can neither save your job \r\n"
    "nor submit your job for later execusion. It is recommended that \r\n"
    "you should do Zelk database registration now.";

class JobWindowsFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        InitJobTypes(context->jobTypeNames());
        frame = std::make_unique<QWidget>();
        context->setFrame(frame.get());
        context->setUserId("1");
        main = &context->defaultInstance<FormMain>();
        ProgramEntries entries;
        FillJobEntries(entries);
        main->setEntries(std::move(entries));
    }

    void TearDown() override {
        frame.reset();
        ProgramFixture::TearDown();
    }

    // The main window's menu item or toolbar button of that name, triggered.
    void trigger(const char* name) {
        auto* action = main->findChild<QAction*>(QLatin1String(name));
        if (!action) throw WidgetNotFound(std::string("no item ") + name);
        action->trigger();
    }

    // The editor window registered under "DlgDataTrans" and that number.
    DlgDataTrans& editorWindow(int number) {
        QWidget* form = context->openForms().Item("DlgDataTrans" + std::to_string(number));
        if (!form) throw WidgetNotFound("no DlgDataTrans" + std::to_string(number));
        return dynamic_cast<DlgDataTrans&>(*form);
    }
    // A new editor opened as "Data Trans Job" does: the next number.
    DlgDataTrans& openEditor(const std::string& jobName = {}, const std::string& jobType = {}) {
        OpenDataTransJob(*context, jobName, jobType);
        return editorWindow(++opened);
    }

    DlgColEdit2& columnEditor() {
        DlgColEdit2* editor = context->loadedInstance<DlgColEdit2>();
        if (!editor) throw WidgetNotFound("the column editor is not loaded");
        return *editor;
    }

    std::unique_ptr<QWidget> frame;
    FormMain* main = nullptr;
    int opened = 0;
};

// A pick in a combo box as the user makes it: the text, then the click.
inline void pick(QComboBox& box, const QString& text) {
    box.setCurrentText(text);
    Q_EMIT box.activated(box.currentIndex());
}

// A click on the list's entry, with the keys held.
inline void clickEntry(QListWidget& list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, list.visualItemRect(list.item(row)).center());
}

// A double-click on the list's entry as the window system delivers it: press, release, then the
// double-click press and its release.
inline void doubleClickEntry(QListWidget& list, int row) {
    list.scrollToItem(list.item(row));
    QWidget* viewport = list.viewport();
    const QPointF at = list.visualItemRect(list.item(row)).center();
    const QPointF global = viewport->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

}  // namespace tarnwick::testing
