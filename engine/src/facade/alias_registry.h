#pragma once
// The aliases an engine object knows: registered by name (kept as given, looked up without
// regard to case), the built-in alias of the application database beside them, and the alias
// lines of workspace files, which the file writer and reader exchange with the registry line
// by line.

#include "storage/password_store.h"
#include "zelk/workspace_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace automation {
class Collection;
}

namespace zelk {

class DbAlias;
class MessageSink;

inline constexpr const char* kBuiltInAliasName = "zelk_default_dbalias";

// The check of every value AddDbAlias takes: a value that names an existing file (wildcards
// allowed) is valid as it is; anything else is trimmed in place and must consist of ASCII
// letters, digits and the characters of ":\/_.*;".
bool IsValidAliasValue(std::string& value);

// The check of a user id and of a password: the server's to choose, so any character goes but
// line breaks (each is one line, as the dialog's boxes take it), and blanks at either end are
// part of it; the connection strings write what the drivers need in braces, and refuse, naming
// the driver, what a driver cannot read.
bool IsValidCredentialValue(const std::string& value);

// The alias part of "[alias].table": the text between the first "[" and the next "]." after
// it, trimmed and lower-cased; "" when either mark is missing.
std::string ExtractAliasName(const std::string& text);
// The table part of "[alias].table": the text after the "]." that ends the alias, trimmed;
// the whole text, trimmed, when it names no alias.
std::string ExtractTableName(const std::string& text);
// The column name itself when it is an object name; engine message 24 naming it otherwise.
const std::string& RequireColumnName(const std::string& name);

// "DBALIAS(name):DSN(dsn);DATABASE(database and its folder suffix);UID(uid);PWD()", each
// value escaped (EscapeTaggedValue), and ";SECRET(1)" when the alias has a password: that is
// kept in the desktop's secret store, never in the file.
std::string WorkspaceAliasLine(const DbAlias& alias);
// Whether a workspace line is an alias line; whether it holds every part the writer gives one.
bool IsAliasLine(std::string_view line);
bool IsCompleteAliasLine(std::string_view line);

class AliasRegistry final : public WorkspaceLines {
public:
    // The aliases show their messages on the sink (none: the process's).
    explicit AliasRegistry(std::shared_ptr<const MessageSink> messages = nullptr);
    ~AliasRegistry() override;
    AliasRegistry(const AliasRegistry&) = delete;
    AliasRegistry& operator=(const AliasRegistry&) = delete;

    void SetBuiltIn(std::shared_ptr<DbAlias> alias) { builtIn_ = std::move(alias); }
    const std::shared_ptr<DbAlias>& BuiltIn() const { return builtIn_; }

    void Add(const std::string& aliasName, const std::string& databaseName, const std::string& odbcDSN,
             const std::string& UserID, const std::string& Password);
    void Remove(const std::string& aliasName);
    // The alias of a name or of an alias-qualified name; engine message 44 when unknown.
    std::shared_ptr<DbAlias> Get(const std::string& aliasName) const;
    // The alias whose name is exactly this one (case counts); none when there is none.
    std::shared_ptr<DbAlias> FindExact(const std::string& aliasName) const;
    const std::shared_ptr<automation::Collection>& All() const { return aliases_; }

    // The text itself when its table part (ExtractTableName) is an object name of its alias
    // (IsObjectName; a file alias's "name#ext" included); engine message 24 naming the text
    // otherwise, 44 for an unknown alias. Every table name a caller gives goes through it
    // before it is written into a statement.
    const std::string& RequireTableName(const std::string& text) const;

    // Writes the registered aliases and then the attachment's lines, scrambled when encrypt is
    // set; their passwords go to the secret store. A file that cannot be written raises
    // engine message 43 naming it.
    void Save(const std::string& filename, bool encrypt, std::shared_ptr<automation::Collection> attachment);
    // Registers the aliases of the file; its other lines go into the attachment. A file that
    // is no workspace file or is damaged raises an error and registers nothing; the aliases
    // that cannot be registered are shown by name, the others are registered.
    void Load(const std::string& filename, std::shared_ptr<automation::Collection> attachment);

    // Closes every alias's connections and empties the registry.
    void CloseAll() noexcept;

    // --- WorkspaceLines
    bool GetNextWorkspaceLine(std::string& line) override;
    void AddWorkspaceLine(const std::string& line) override;

private:
    // The names of the aliases whose passwords no secret store took, separated by ", ".
    std::string storePasswords(const std::string& filename);
    void addAliasLine(const std::string& line, const std::string& filename);
    std::string keptPassword(const std::string& filename, const std::string& alias,
                             const PasswordBinding& binding) const;

    std::shared_ptr<const MessageSink> messages_;
    std::shared_ptr<automation::Collection> aliases_;
    std::shared_ptr<DbAlias> builtIn_;
    std::shared_ptr<automation::Collection> attachment_;
    bool restartLines_ = false;
    std::int32_t lineCounter_ = 0;
    std::vector<std::string> loadedLines_;
    // Lower-cased alias name to the workspace key under which the secret store keeps its password.
    std::map<std::string, std::string> passwordWorkspaces_;
};

}  // namespace zelk
