#include "common/testing/recording_program.h"

#include "test_services.h"

#include <QFile>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace tarnwick::testing {

RecordingProgram::RecordingProgram(const std::string& name)
    : folder_(makeTempFolder("recording")), path_(folder_ + "/" + name), record_(path_ + ".args") {
    std::ofstream(path_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record_ << ".part'\nmv '" << record_ << ".part' '"
                         << record_ << "'\n";
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

QStringList RecordingProgram::waitForArguments() const {
    QFile record(QString::fromStdString(record_));
    if (!QTest::qWaitFor([&] { return record.exists(); }, 10000)) return {};
    if (!record.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace tarnwick::testing
