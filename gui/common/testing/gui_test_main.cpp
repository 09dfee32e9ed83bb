// The main function of the program's tests: the tests run inside a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another, with a configuration folder of
// their own so that no test reads or writes the user's settings.

#include "test_services.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string configFolder = tarnwick::testing::makeTempFolder("gui-config");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configFolder));
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(configFolder, ignored);
    return result;
}
