/*
 * Builds a throwaway XDG desktop in a temporary folder, so that opening a file of a listed type
 * starts a recording program instead of a real application. The constructor writes one desktop
 * entry per type and the list of defaults that names them, then points the environment at the
 * folder. A test reads what was opened from the handler of that type and can check the file handed
 * over with expectPrivateCopy. The environment and the folder last as long as the object.
 */
#include "recording_desktop.h"

#include "test_services.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarnwick::testing {

RecordingDesktop::RecordingDesktop(const std::vector<std::string>& mimeTypes) : folder_(makeTempFolder("desktop")) {
    const std::filesystem::path root(folder_);
    std::filesystem::create_directories(root / "data/applications");
    std::filesystem::create_directories(root / "config");
    std::ofstream defaults(root / "data/applications/mimeapps.list");
    defaults << "[Default Applications]\n";
    for (std::size_t i = 0; i < mimeTypes.size(); ++i) {
        const std::string& type = mimeTypes[i];
        const std::string entry = "tarnwick-handler" + std::to_string(i) + ".desktop";
        // The index keeps names apart: the first type gets handler0 and tarnwick-handler0.desktop,
        // the second handler1. The reference is to the map's own pointer, so it stays valid for
        // the entry written next.
        auto& handler = handlers_[type] = std::make_unique<RecordingProgram>("handler" + std::to_string(i));
        // The stream is a temporary, so the entry is flushed and closed at the end of this
        // statement.
        std::ofstream(root / "data/applications" / entry)
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << handler->path() << " %f\nMimeType=" << type
            << ";\n";
        defaults << type << "=" << entry << "\n";
    }
    const std::pair<const char*, std::string> variables[] = {{"XDG_DATA_HOME", folder_ + "/data"},
                                                             {"XDG_CONFIG_HOME", folder_ + "/config"},
                                                             {"DISPLAY", ":0"},
                                                             {"XDG_CURRENT_DESKTOP", "X-Tarnwick-Test"}};
    for (const auto& [name, value] : variables)
        environment_.push_back(std::make_unique<ScopedEnvironment>(name, value));
}

RecordingDesktop::~RecordingDesktop() {
    // The variables go first, so that none of them still names the folder when it is removed.
    environment_.clear();
    std::filesystem::remove_all(folder_);
}

void expectPrivateCopy(const std::string& path, const std::string& suffix, const QByteArray& bytes) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(path.starts_with("/") && path.ends_with(suffix));
    struct stat status {};
    // A missing file ends this helper here, before its mode and bytes are read; the calling test
    // itself goes on.
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions alone to compare.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::ifstream file(path, std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(QByteArray::fromStdString(read), bytes);
}

}  // namespace tarnwick::testing
