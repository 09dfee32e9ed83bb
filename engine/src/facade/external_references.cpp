// External references of ODBC aliases and the table tests of the engine object.

#include "facade/external_references.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/db_alias.h"
#include "automation/vb_text.h"
#include "facade/alias_registry.h"
#include "facade/tarnwick.h"
#include "jet/odbc_sources.h"
#include "sqltext/connection_string.h"
#include "storage/result_helpers.h"
#include "zelk/engine_errors.h"

#include <algorithm>

namespace zelk {
namespace {

// A value shown in a reference must not end it or add attributes to it: it goes in braces
// where it needs them; a "]" would end the reference.
std::string shownValue(const std::string& value, const char* what) {
    if (value.find(']') != std::string::npos)
        RaiseTextError(std::string("The ") + what + " \"" + value +
                       "\" cannot be written into an external reference: it holds \"]\".");
    return sqltext::connectionStringValue(value);
}

}  // namespace

ExternalSourceKeys::~ExternalSourceKeys() {
    for (const auto& [alias, kept] : kept_) jet::forgetOdbcSource(kept.source);
}

int ExternalSourceKeys::SourceFor(const std::string& aliasKey, const std::string& connectString) {
    const auto found = kept_.find(aliasKey);
    if (found != kept_.end() && found->second.connectString == connectString) return found->second.source;
    Forget(aliasKey);
    const int source = jet::keepOdbcSource(connectString);
    kept_.emplace(aliasKey, Kept{source, connectString});
    return source;
}

void ExternalSourceKeys::Forget(const std::string& aliasKey) noexcept {
    const auto found = kept_.find(aliasKey);
    if (found == kept_.end()) return;
    jet::forgetOdbcSource(found->second.source);
    kept_.erase(found);
}

// "[ODBC;DSN=dsn[;DATABASE=database][;UID=uid];SOURCE=n]." where the connect string with the
// password is kept under n.
std::string Tarnwick::OdbcExternalReference(const DbAlias& alias) {
    std::string reference = "[ODBC;DSN=" + shownValue(alias.DSN(), "data-source name");
    if (!alias.Database().empty()) reference += ";DATABASE=" + shownValue(alias.Database(), "database");
    if (!alias.UID().empty()) reference += ";UID=" + shownValue(alias.UID(), "user id");
    const std::string connectString = OdbcConnectString(alias.DSN(), alias.Database(), alias.UID(), alias.PWD());
    const int source = sourceKeys_->SourceFor(automation::LCase(alias.Name()), connectString);
    return reference + ";SOURCE=" + std::to_string(source) + "].";
}

bool Tarnwick::TableExists(const std::string& tableName) {
    const std::string aliasName = ExtractAliasName(tableName);
    // A name without an alias fails as the routing fails a statement that names none.
    if (aliasName.empty()) RaiseEngineError(28);
    const auto alias = aliasName == kBuiltInAliasName ? aliases_->BuiltIn() : aliases_->Get(aliasName);
    return alias->ReachesTable(ExtractTableName(tableName));
}

std::string Tarnwick::UpperCaseTableName(const std::string& text) {
    std::string trimmed = automation::Trim(text);
    const std::size_t qualifier = trimmed.find("].");
    const std::size_t start = qualifier == std::string::npos ? 0 : qualifier + 2;
    const std::size_t end = std::min(trimmed.find(' '), trimmed.size());
    if (end > start) trimmed.replace(start, end - start, automation::UCase(trimmed.substr(start, end - start)));
    return trimmed;
}

std::string Tarnwick::AliasConnectString(const std::string& aliasName) const {
    if (aliasName.empty()) return "DSN=Vyr";
    const auto alias = aliases_->FindExact(aliasName);
    if (!alias) RaiseEngineError(44, aliasName);
    return OdbcConnectString(alias->DSN(), "", alias->UID(), alias->PWD());
}

bool Tarnwick::IsEmptyRecordset(const ado::Recordset& rst) { return zelk::IsEmptyRecordset(rst); }

}  // namespace zelk
