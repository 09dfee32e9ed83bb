#pragma once
// The connect text of a Jet external-database reference, "[type;KEY=value;...]".

#include <string>
#include <string_view>

namespace jet {

enum class SourceKind { JetDatabase, Odbc, Text, Html, Excel, Dbase };

struct ExternalSource {
    SourceKind kind = SourceKind::JetDatabase;
    std::string database;       // file or folder; empty for ODBC
    bool fixedWidth = false;    // Text with FMT=Fixed
    std::string connectString;  // ODBC only: the attributes after "ODBC;"

    // Two references to one source have the same identity.
    std::string identity() const;
    // How messages name the source: never a user id or a password.
    std::string description() const;
    // True when a message names the source as description() does, or names its file or folder:
    // the message of a failure that the source's own table module raised.
    bool namedIn(std::string_view message) const;
};

// content is the text between the brackets. Throws jet::Error (without credentials) for
// kinds that cannot be reached here: Lotus, Paradox and unknown types.
ExternalSource parseExternalSource(std::string_view content);

}  // namespace jet
