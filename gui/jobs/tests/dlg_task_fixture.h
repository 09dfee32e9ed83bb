#pragma once
// The task window on a fresh application database with the main window's schedule and a clock
// of the test's own, and helpers that drive its entries and list as a user does and read what
// the application database holds of a task.

#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_task.h"
#include "jobs/task_commands.h"

#include "main/task_schedule.h"

#include "common/helpers/date_time_patterns.h"
#include "common/store/app_db_statements.h"

#include "automation/vb_date.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tarnwick::testing {

inline constexpr double kSecond = 1.0 / 86400;
inline constexpr double kMinute = 1.0 / 1440;
inline constexpr double kHour = 1.0 / 24;

class DlgTaskTest : public JobWindowsFixture {
protected:
    void SetUp() override {
        JobWindowsFixture::SetUp();
        main->taskSchedule().setClock({[this] { return now; }, [] {}});
        main->taskSchedule().ScheduleNextTask();
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), context->userId());
    }

    DlgTask& window(int number) {
        QWidget* form = context->openForms().Item("dlgTask" + std::to_string(number));
        if (!form) throw WidgetNotFound("no dlgTask" + std::to_string(number));
        return dynamic_cast<DlgTask&>(*form);
    }
    DlgTask& openWindow() {
        OpenTaskManagement(*context);
        return window(++opened);
    }

    static QComboBox& combo(QWidget& w, const char* name) { return findWidget<QComboBox>(w, name); }
    static QLineEdit& box(QWidget& w, const char* name) { return findWidget<QLineEdit>(w, name); }
    static QTreeWidget& taskView(QWidget& w) { return findWidget<QTreeWidget>(w, "TaskView"); }
    static QPushButton& button(QWidget& w, const char* name) { return findWidget<QPushButton>(w, name); }
    static void press(QWidget& w, const char* name) { QTest::mouseClick(&button(w, name), Qt::LeftButton); }

    // A time typed into a masked box as a user does: the digits only, the mask skips the rest.
    static void typeTime(QLineEdit& timeBox, const QString& shown) {
        timeBox.clear();
        timeBox.setFocus();
        timeBox.setCursorPosition(0);
        QString digits;
        for (QChar c : shown)
            if (c.isDigit()) digits += c;
        QTest::keyClicks(&timeBox, digits);
    }
    // A moment as the boxes show it.
    static QString shown(double moment) {
        return QString::fromStdString(FormatDatePattern("mm-dd-yyyy hh:mm:ss", moment).value_or("?"));
    }

    // The entries of a new task typed in: log file, status, asking time.
    static void enter(QWidget& w, const QString& log, const QString& status, const QString& askTime) {
        box(w, "LogFileText").setText(log);
        if (!status.isEmpty()) pick(combo(w, "StatusCombo"), status);
        typeTime(box(w, "AskingTimeText"), askTime);
    }

    // JOB_NAME and STATUS of the list's entries, in order.
    static QStringList listed(QWidget& w) {
        QStringList rows;
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            rows << view.topLevelItem(row)->text(0) + "=" + view.topLevelItem(row)->text(1);
        return rows;
    }
    static void selectEntry(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) {
                QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                                  view.visualItemRect(view.topLevelItem(row)).center());
                return;
            }
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }

    std::string storedAskTime(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? automation::isoDateText(task->askTime) + " " + automation::isoTimeText(task->askTime) : "none";
    }
    std::string storedStatus(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? task->status : "none";
    }
    std::string storedNotes(const std::string& jobName) {
        const std::optional<Task> task = store->readTask(jobName);
        return task ? task->notes : "none";
    }

    // The job timer's tick at the test's moment, its click handled.
    void tick() {
        main->taskSchedule().JobTimer_Timer();
        QCoreApplication::sendPostedEvents();
    }
    static QString notesShown(QWidget& w) { return findWidget<QPlainTextEdit>(w, "NotesText").toPlainText(); }
    // The list's entry of the job: marked as a failed run, with the notes as its tip.
    static bool markedFailed(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) return !view.topLevelItem(row)->icon(1).isNull();
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }
    static QString tipOf(QWidget& w, const QString& jobName) {
        QTreeWidget& view = taskView(w);
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            if (view.topLevelItem(row)->text(0) == jobName) return view.topLevelItem(row)->toolTip(1);
        throw WidgetNotFound("no task entry " + jobName.toStdString());
    }

    double now = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
    std::unique_ptr<JobStore> store;
};

}  // namespace tarnwick::testing
