#pragma once
// Where the loadable desktop-database extension lies, for "LoadExt=" in the SQLite ODBC
// driver's connection strings. Callers that only name the file link this alone
// (tarnwick_jet_path), not the extension.

#include <string>

namespace jet {

// Full path of the loadable extension file: beside the library or program that holds this
// function when it is there, else where the build left it, else where an installation puts it.
std::string extensionPath();

}  // namespace jet
