#include "stamp_forms.h"

#include <sys/wait.h>

#include <cstdio>

namespace tarnwick::testing {

const std::vector<std::string>& storedStampForms() {
    static const std::vector<std::string> forms = {
        "2024-01-02 10:00:00",        "2024-01-02 10:00:01.5",      "2024-01-02 10:00:01.501",
        "2024-01-02 10:00:02.500",    "2024-01-02 10:00:03.12",     "2024-01-02 10:00:04.123",
        "2024-01-02 10:00:05.123000", "2024-01-02 10:00:06.123456", "1999-12-31 23:59:59.999",
    };
    return forms;
}

bool runSqliteShell(const std::string& file, const std::string& statements) {
    std::string quoted = "'";
    for (const char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // the file is shared with the tests that run beside this one: the shell waits for their
    // locks as the program's own connections do, rather than failing at once
    std::FILE* shell = ::popen(("sqlite3 -bail -cmd '.timeout 10000' " + quoted + " >/dev/null").c_str(), "w");
    if (!shell) return false;
    const bool written = std::fwrite(statements.data(), 1, statements.size(), shell) == statements.size();
    const int status = ::pclose(shell);
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tarnwick::testing
