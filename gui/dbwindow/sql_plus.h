#pragma once
// Finding the Oracle client's programs and a data source's server, and starting SQL*Plus on a
// script file in a terminal. SQL*Plus gets no logon on its command line, where every user of
// the machine could read it: it starts with /nolog and a connect script of its own, readable
// by the user only, that logs on and runs the file; the connect script goes when SQL*Plus ends
// (or with the temporary folder, when the program quits first and leaves SQL*Plus running).

#include <string>
#include <vector>

namespace tarnwick {

class WatchedPrograms;

// The first file of the Oracle client's "bin" folder that matches the pattern ("*" and "?"
// allowed); "" when there is no Oracle home or no such file.
std::string FindOracleProgram(const std::string& pattern);
// SQL*Plus of the Oracle home, else the first on PATH; "" when there is none.
std::string FindSqlPlus();
// The "ServerName" of the ODBC data source; "" when it has none.
std::string GetDsnServerName(const std::string& dsn);

struct SqlPlusRun {
    std::string sqlplus;  // the program
    std::string user;
    std::string password;
    std::string server;
    std::string file;  // the script to run
};

// The lines of the connect script: the logon, then the file.
std::string SqlPlusConnectScript(const SqlPlusRun& run);

// Writes the connect script into the folder and starts SQL*Plus on it in a terminal
// (x-terminal-emulator) through the watcher, without waiting; the script goes when the
// terminal has ended. Returns the command line started; raises an error when the script cannot
// be written or the terminal cannot be started, leaving no script.
std::string StartSqlPlus(WatchedPrograms& programs, const SqlPlusRun& run, const std::string& privateFolder);

}  // namespace tarnwick
