#pragma once
// The registered user's saved statements, a part of the main window: Save, Load and Delete
// Query on the application database's table QUERY, and the job-name check of the job editors.
// Names and statements are bound as parameters, so they are stored exactly as typed. A user
// who is not registered can do none of it.

#include <QObject>

#include <string>

class QPlainTextEdit;

namespace tarnwick {

class FormMain;
class ProgramContext;

class SavedQueries : public QObject {
public:
    // Connects the Query menu's items and the toolbar's buttons of the saved queries, which
    // save into and load the window's query box; a child of form.
    explicit SavedQueries(FormMain& form);

    void doSaveQuery(QPlainTextEdit& queryBox);
    void doLoadQuery(QPlainTextEdit& queryBox);
    void doDeleteQuery();
    // True when the registered user has no job of that name (objectType "JOB"); errors reach
    // the caller.
    bool JobNameIsNew(const std::string& jobName, const std::string& objectType);

private:
    FormMain& form_;
    ProgramContext& context_;
};

}  // namespace tarnwick
