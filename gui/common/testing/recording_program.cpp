#include "common/testing/recording_program.h"

#include "test_services.h"

#include <QFile>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace tarnwick::testing {

RecordingProgram::RecordingProgram(const std::string& name, Ending ending)
    : folder_(makeTempFolder("recording")),
      path_(folder_ + "/" + name),
      record_(path_ + ".args"),
      pidFile_(path_ + ".pid"),
      ending_(ending) {
    std::ofstream script(path_);
    script << "#!/bin/sh\n";
    // the process id first: once the arguments are there, so is it; exec keeps it for the wait
    if (ending == Ending::WhenKilled) script << "echo $$ > '" << pidFile_ << "'\n";
    script << "printf '%s\\n' \"$@\" > '" << record_ << ".part'\nmv '" << record_ << ".part' '" << record_ << "'\n";
    if (ending == Ending::WhenKilled) script << "exec sleep 3600\n";
    script.close();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

RecordingProgram::~RecordingProgram() {
    const pid_t pid = startedPid();
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    // collected here when this process started it, by whoever inherited it otherwise
    ::waitpid(pid, nullptr, 0);
}

pid_t RecordingProgram::startedPid() const {
    if (ending_ != Ending::WhenKilled) return 0;
    pid_t pid = 0;
    std::ifstream(pidFile_) >> pid;
    return pid;
}

QStringList RecordingProgram::waitForArguments() const {
    QFile record(QString::fromStdString(record_));
    if (!QTest::qWaitFor([&] { return record.exists(); }, 10000)) return {};
    if (!record.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool RecordingProgram::running() const {
    const pid_t pid = startedPid();
    if (pid <= 0) return false;
    // the state follows the parenthesised command name in /proc/<pid>/stat: Z for one that ended
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

}  // namespace tarnwick::testing
