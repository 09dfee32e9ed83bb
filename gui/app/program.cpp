#include "app/program.h"
#include "app/program_result_dialogs.h"

#include "main/form_main.h"
#include "main/mdi_form1.h"

#include "common/framework/program_context.h"

#include "zelk/user_interface.h"

#include <QApplication>
#include <QPointer>

namespace tarnwick {
namespace {

constexpr int kStartUpFailed = 1;

}  // namespace

int RunTarnwick(std::shared_ptr<ui::UserInterface> userInterface, ProgramEntries entries) {
    int exitCode = kStartUpFailed;
    {
        ProgramContext context(userInterface);
        // the engine's boxes and the windows' go the same way: one failure gives one box
        zelk::SetUserInterface(context.sharedUserInterface());
        context.setResultDialogs(std::make_shared<ProgramResultDialogs>(context));
        QPointer<MDIForm1> frame = new MDIForm1(context);  // deletes itself when it is closed
        FormMain& main = context.defaultInstance<FormMain>();
        main.setEntries(std::move(entries));
        frame->show();
        if (main.Load()) exitCode = QApplication::exec();
        // the frame and its windows go before the program context they use
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame.data();
    }
    zelk::SetUserInterface(nullptr);
    return exitCode;
}

}  // namespace tarnwick
