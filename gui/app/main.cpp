// The program's entry: the application object and the message boxes the engine asks through.

#include "app/program.h"

#include "common/framework/program_memory.h"
#include "common/framework/qt_user_interface.h"

#include <QApplication>

int main(int argc, char** argv) {
    tarnwick::KeepFreedMemoryForReuse();
    QApplication application(argc, argv);
    QApplication::setApplicationName(tarnwick::kProgramTitle);
    return tarnwick::RunTarnwick(std::make_shared<tarnwick::QtUserInterface>());
}
