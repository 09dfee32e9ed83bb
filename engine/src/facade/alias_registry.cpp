#include "facade/alias_registry.h"

#include "aliases/db_alias.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "base/message_sink.h"
#include "facade/alias_lifetime.h"
#include "sql/qualified_names.h"
#include "sqltext/alias_reference.h"
#include "storage/password_store.h"
#include "system/odbc_dsn_classification.h"
#include "zelk/engine_errors.h"
#include "zelk/text_values.h"

#include <glob.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zelk {
namespace {

constexpr std::string_view kAliasLineTag = "DBALIAS";
constexpr std::string_view kAllowedMarks = ":\\/_.*;";
// Marks the line of an alias whose password is kept outside the file.
constexpr std::string_view kSecretTag = "SECRET";

// A normal file matches the text, which may hold wildcards. A fixed-width text folder is
// written with ";fixed" after its files' pattern, which names the files.
bool namesExistingFile(std::string pattern) {
    if (const std::size_t fixed = automation::LCase(pattern).rfind(";fixed");
        fixed != std::string::npos && fixed + 6 == pattern.size())
        pattern.erase(fixed);
    if (pattern.empty()) return false;
    glob_t found{};
    const bool matched = ::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0;
    bool anyFile = false;
    for (std::size_t i = 0; matched && i < found.gl_pathc && !anyFile; ++i) {
        struct stat info {};
        anyFile = ::stat(found.gl_pathv[i], &info) == 0 && S_ISREG(info.st_mode);
    }
    ::globfree(&found);
    return anyFile;
}

bool isAllowedCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kAllowedMarks.find(c) != std::string_view::npos;
}

void requireValid(std::string& value) {
    if (!IsValidAliasValue(value)) RaiseEngineError(24, value);
}

// A folder alias is written with its files' pattern, from which loading takes its kind back.
std::string databaseSuffix(const std::string& dbType) {
    if (dbType == "Text") return "/*.txt";
    if (dbType == "Text;FMT=Fixed") return "/*.txt;fixed";
    if (dbType == "dBaseIII" || dbType == "dBaseIV" || dbType == "dBase 5.0") return "/*.dbf";
    return {};
}

std::shared_ptr<DbAlias> aliasAt(const automation::Collection& aliases, std::size_t index) {
    return aliases.item(index).object<DbAlias>();
}

}  // namespace

bool IsValidAliasValue(std::string& value) {
    if (namesExistingFile(value)) return true;
    value = automation::Trim(value);
    for (const char c : value)
        if (!isAllowedCharacter(c)) return false;
    return true;
}

bool IsValidCredentialValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

std::string ExtractAliasName(const std::string& text) {
    const auto reference = sqltext::parseAliasReference(text);
    return reference ? automation::LCase(automation::Trim(reference->alias)) : std::string();
}

std::string ExtractTableName(const std::string& text) {
    const auto reference = sqltext::parseAliasReference(text);
    return automation::Trim(reference ? reference->name : std::string_view(text));
}

const std::string& RequireColumnName(const std::string& name) {
    if (!IsObjectName(name)) RaiseEngineError(24, name);
    return name;
}

std::string WorkspaceAliasLine(const DbAlias& alias) {
    return "DBALIAS(" + EscapeTaggedValue(alias.Name()) + "):DSN(" + EscapeTaggedValue(alias.DSN()) + ");DATABASE(" +
           EscapeTaggedValue(alias.Database() + databaseSuffix(alias.DbType())) + ");UID(" +
           EscapeTaggedValue(alias.UID()) + ");PWD()" +
           (alias.PWD().empty() ? "" : ";" + std::string(kSecretTag) + "(1)");
}

AliasRegistry::AliasRegistry(std::shared_ptr<const MessageSink> messages)
    : messages_(messages ? std::move(messages) : MessageSink::Process()),
      aliases_(std::make_shared<automation::Collection>()) {}

AliasRegistry::~AliasRegistry() { CloseAll(); }

void AliasRegistry::Add(const std::string& aliasName, const std::string& databaseName, const std::string& odbcDSN,
                        const std::string& UserID, const std::string& Password) {
    AliasDefinition definition{aliasName, databaseName, odbcDSN, UserID, Password};
    requireValid(definition.name);
    if (!definition.database.empty()) requireValid(definition.database);
    if (!definition.dsn.empty()) {
        requireValid(definition.dsn);
        std::string location;
        std::string driverFile;
        const std::uint8_t dsnClass = ClassifyOdbcDsn(definition.dsn, location, driverFile);
        if (dsnClass == kDsnDesktopDatabase || dsnClass == kDsnDesktopFiles) {
            definition.dsn.clear();
            definition.database = location;
        }
    }
    if (!definition.uid.empty() && !IsValidCredentialValue(definition.uid)) RaiseEngineError(24, definition.uid);
    if (!definition.pwd.empty() && !IsValidCredentialValue(definition.pwd))
        RaiseEngineError(24, "the password of alias " + definition.name);
    const std::string key = automation::LCase(definition.name);
    if (aliases_->contains(key)) RaiseEngineError(39, definition.name);
    auto alias = CreateDbAlias(definition);
    alias->SetMessageSink(messages_);
    aliases_->add(automation::Variant(std::move(alias)), key);
}

// The password the secret store keeps for the alias goes with it: a new alias of the name
// must not come into it.
void AliasRegistry::Remove(const std::string& aliasName) {
    for (std::size_t index = 1; index <= aliases_->count(); ++index) {
        const auto alias = aliasAt(*aliases_, index);
        if (!automation::equalsNoCase(alias->Name(), aliasName)) continue;
        aliases_->remove(aliases_->keyAt(index));
        CloseAliasConnections(*alias);
        const auto kept = passwordWorkspaces_.find(automation::LCase(alias->Name()));
        if (kept != passwordWorkspaces_.end()) {
            ForgetAliasPassword(kept->second, alias->Name());
            passwordWorkspaces_.erase(kept);
        }
        return;
    }
    RaiseEngineError(40, aliasName, "Alias List");
}

std::shared_ptr<DbAlias> AliasRegistry::Get(const std::string& aliasName) const {
    if (aliasName == kBuiltInAliasName) return builtIn_;
    const std::string name = aliasName.find("].") != std::string::npos ? ExtractAliasName(aliasName) : aliasName;
    if (!aliases_->contains(name)) RaiseEngineError(44, name);
    return aliases_->item(name).object<DbAlias>();
}

std::shared_ptr<DbAlias> AliasRegistry::FindExact(const std::string& aliasName) const {
    for (std::size_t index = 1; index <= aliases_->count(); ++index) {
        auto alias = aliasAt(*aliases_, index);
        if (alias->Name() == aliasName) return alias;
    }
    return nullptr;
}

const std::string& AliasRegistry::RequireTableName(const std::string& text) const {
    const std::string aliasName = ExtractAliasName(text);
    const bool fileAlias =
        !aliasName.empty() && aliasName != kBuiltInAliasName && Get(aliasName)->ChannelType() == kChannelFile;
    if (!IsObjectName(ExtractTableName(text), fileAlias)) RaiseEngineError(24, text);
    return text;
}

// Each password is kept bound to the alias's connection as the file's line describes it; what
// the store kept for the alias before (another connection, or a password now gone) goes.
std::string AliasRegistry::storePasswords(const std::string& filename) {
    const std::string key = WorkspaceSecretKey(filename);
    std::string unsaved;
    for (std::size_t index = 1; index <= aliases_->count(); ++index) {
        const auto alias = aliasAt(*aliases_, index);
        ForgetAliasPassword(key, alias->Name());
        if (alias->PWD().empty()) continue;
        passwordWorkspaces_[automation::LCase(alias->Name())] = key;
        const PasswordBinding binding =
            BindingOf(alias->DSN(), alias->Database() + databaseSuffix(alias->DbType()), alias->UID());
        if (!StoreAliasPassword(key, alias->Name(), binding, alias->PWD()))
            unsaved += (unsaved.empty() ? "" : ", ") + alias->Name();
    }
    return unsaved;
}

// The passwords go to the desktop's secret store, never into the file. Without a store they
// are not kept at all, the user is told so, and the file's next load asks for them.
void AliasRegistry::Save(const std::string& filename, bool encrypt,
                         std::shared_ptr<automation::Collection> attachment) {
    const std::string unsaved = storePasswords(filename);
    attachment_ = std::move(attachment);
    restartLines_ = true;
    std::string errorText;
    const bool saved = SaveAliasList(filename, encrypt, *this, errorText);
    attachment_.reset();
    // Reported, so that nobody believes a workspace saved that is not.
    if (!saved) RaiseTextError(errorText);
    if (!unsaved.empty())
        messages_->Show("No secret store is available: the passwords of " + unsaved +
                        " were not saved. They will be asked for when " + filename + " is loaded.");
}

void AliasRegistry::Load(const std::string& filename, std::shared_ptr<automation::Collection> attachment) {
    loadedLines_.clear();
    // A workspace not saved yet holds no alias.
    if (!std::filesystem::exists(filename)) return;
    if (!LoadAliasList(filename, *this)) RaiseTextError(filename + " is not a workspace file.");
    std::vector<std::string> lines = std::move(loadedLines_);
    loadedLines_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (IsAliasLine(lines[i]) && !IsCompleteAliasLine(lines[i]))
            RaiseTextError(filename + " is damaged or cut short at line " + std::to_string(i + 2) +
                           ": no alias was loaded.");
    std::string refused;
    for (const std::string& line : lines) {
        if (!IsAliasLine(line)) {
            if (attachment) attachment->add(automation::Variant(line));
            continue;
        }
        const std::string name = UnescapeTaggedValue(GetTaggedValue(line, "DBALIAS"));
        try {
            addAliasLine(line, filename);
        } catch (const automation::EngineError& error) {
            refused += "\r\n" + name + ": " + error.description();
        }
    }
    if (!refused.empty()) messages_->Show("These aliases of " + filename + " could not be loaded:" + refused);
}

// A password in the line itself comes from a file written before passwords left the file. A
// kept password is handed out only when the line still names the connection it was given for.
void AliasRegistry::addAliasLine(const std::string& line, const std::string& filename) {
    const auto value = [&](std::string_view tag) { return UnescapeTaggedValue(GetTaggedValue(line, tag)); };
    const std::string name = value("DBALIAS");
    std::string password = value("PWD");
    const bool keptOutside = password.empty() && GetTaggedValue(line, kSecretTag) == "1";
    if (keptOutside) password = keptPassword(filename, name, BindingOf(value("DSN"), value("DATABASE"), value("UID")));
    Add(name, value("DATABASE"), value("DSN"), value("UID"), password);
    if (keptOutside) passwordWorkspaces_[automation::LCase(automation::Trim(name))] = WorkspaceSecretKey(filename);
}

// The secret store's password of the alias for that connection; without one, the user's
// (none when cancelled).
std::string AliasRegistry::keptPassword(const std::string& filename, const std::string& alias,
                                        const PasswordBinding& binding) const {
    if (auto kept = LookUpAliasPassword(WorkspaceSecretKey(filename), alias, binding)) return *kept;
    return messages_->Password("Password of the alias " + alias + " of " + filename + ":", "Alias password")
        .value_or(std::string());
}

void AliasRegistry::CloseAll() noexcept {
    for (std::size_t index = 1; index <= aliases_->count(); ++index) {
        try {
            CloseAliasConnections(*aliasAt(*aliases_, index));
        } catch (...) {
            // every alias is let go, whatever closing one of them meets
        }
    }
    aliases_->clear();
}

bool AliasRegistry::GetNextWorkspaceLine(std::string& line) {
    if (restartLines_) {
        restartLines_ = false;
        lineCounter_ = 0;
    }
    ++lineCounter_;
    const auto position = static_cast<std::size_t>(lineCounter_);
    const std::size_t aliasCount = aliases_->count();
    if (position <= aliasCount) {
        line = WorkspaceAliasLine(*aliasAt(*aliases_, position));
        return true;
    }
    if (!attachment_ || position > aliasCount + attachment_->count()) return false;
    line = attachment_->item(position - aliasCount).textOrEmpty();
    return true;
}

// The lines are kept until the whole file is read: a damaged file loads nothing.
void AliasRegistry::AddWorkspaceLine(const std::string& line) { loadedLines_.push_back(line); }

bool IsAliasLine(std::string_view line) { return line.substr(0, kAliasLineTag.size()) == kAliasLineTag; }

// Every tag the writer puts into an alias line, each closed, and nothing after the last: a
// line cut short (a file that was being written when the machine stopped) lacks one.
bool IsCompleteAliasLine(std::string_view line) {
    static constexpr std::array<std::string_view, 5> kTags = {"DBALIAS(", "DSN(", "DATABASE(", "UID(", "PWD("};
    for (const std::string_view tag : kTags) {
        const std::size_t at = line.find(tag);
        if (at == std::string_view::npos || line.find(')', at) == std::string_view::npos) return false;
    }
    return !line.empty() && line.back() == ')';
}

}  // namespace zelk
