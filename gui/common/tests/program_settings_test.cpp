/*
 * Checks where the settings file lives, its default value, and its permissions after each write.
 */
#include "common/framework/program_settings.h"

#include "common/framework/program_context.h"

#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tarnwick;

namespace {

namespace fs = std::filesystem;

TEST(ProgramSettingsTest, LiveInThePrivateConfigurationFolderReadableByTheUserAlone) {
    const std::string config = std::getenv("XDG_CONFIG_HOME");  // the test program's own
    const fs::path file = fs::path(config) / "tarnwick" / "tarnwick.ini";
    EXPECT_EQ(ProgramSettings::defaultFilePath().toStdString(), file.string());
    {
        ProgramSettings settings;
        EXPECT_EQ(settings.engineProgressDelayMs(), 400);
        // Asking for the default of 400 must not create the file.
        EXPECT_FALSE(fs::exists(file)) << "reading wrote a file";
        settings.setEngineProgressDelayMs(250);
        settings.sync();
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        // No sync follows this change, so it is the end of the block that has to save 300 and keep
        // the permissions.
        settings.setEngineProgressDelayMs(300);
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ProgramSettings again;
    EXPECT_EQ(again.engineProgressDelayMs(), 300);
    // Removes the folder so that a later run starts from the default again.
    fs::remove_all(file.parent_path());
}

}  // namespace
