#include "sync/native_transfer.h"

#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "routing/link_statements.h"
#include "routing/query_formatting.h"
#include "sql/table_qualification.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"

namespace zelk {
namespace {

constexpr const char* kFailurePrefix = "Transfer data failed. ";

// The native link that serves one side: the alias's own, or the application database's for a
// file that the desktop database reaches through an external reference.
struct SideLink {
    std::string aliasName;
    std::shared_ptr<VumoLink> link;
    bool throughApplicationDatabase = false;
};

SideLink sideLinkOf(AliasLookup& aliases, StatementRunner& runner, const std::string& table) {
    const std::string aliasName = ExtractAliasName(table);
    const auto alias = aliases.FindAlias(aliasName);
    if (alias->ChannelType() == kChannelFile) return {aliasName, runner.Shared().AppDbLink(), true};
    return {aliasName, alias->NativeLink(), false};
}

// The statement as the side's link runs it: without its alias references on the alias's own
// link; with its tables qualified and made external references on the application
// database's link, which can reach them while the statement lives.
LinkStatement statementFor(AliasLookup& aliases, const SideLink& side, std::string statement) {
    if (!side.throughApplicationDatabase) {
        RemoveAliasPrefixes(statement);
        return {std::move(statement), {}};
    }
    AddAliasToTables(statement, side.aliasName);
    FormatQuery(aliases, statement, {});
    return ResolvedOnLink(*side.link, statement);
}

// The native link of the alias must be connected: a link that is not raises message 43.
VumoLink& connected(VumoLink& link) {
    if (!link.IsConnected()) RaiseTextError("Database " + link.DsnName() + " not opened");
    return link;
}

}  // namespace

void NativeTransfer::Run(const NativeTransferStatements& statements, const std::string& sourceTable,
                         const std::string& targetTable, TransferCounts& counts) {
    try {
        const SideLink source = sideLinkOf(aliases_, runner_, sourceTable);
        const SideLink target = sideLinkOf(aliases_, runner_, targetTable);
        VumoLink& readLink = connected(*source.link);
        VumoLink& writeLink = connected(*target.link);

        if (statements.verb == "Insert" || statements.verb == "Update")
            log_.LogProgress(statements.verb + " " + targetTable);

        std::int32_t ok = 0;
        std::int32_t bad = 0;
        try {
            const LinkStatement read = statementFor(aliases_, source, statements.read);
            const LinkStatement write = statementFor(aliases_, target, statements.write);
            if (statements.control.empty()) {
                writeLink.FastDataTransfer(write.sql, writeLink, read.sql, readLink, ok, bad);
            } else {
                VumoLink& controlLink = connected(*runner_.Shared().AppDbLink());
                writeLink.ChosenDataTransfer(write.sql, writeLink, read.sql, readLink, statements.control, controlLink,
                                             ok, bad);
            }
        } catch (...) {  // any failure is raised again after this
            // What the target committed before the failure counts, and is told.
            counts.ok = ok;
            counts.bad = bad;
            log_.LogProgress(TransferFailureLine(statements.write, ok, writeLink.CommitOutcomeUnknown()));
            throw;
        }
        for (const std::string& line : TransferOutcomeLines(statements.write, ok, bad)) log_.LogProgress(line);
        const std::int64_t failedBefore = counts.bad;
        counts.ok = ok;
        counts.bad = bad;

        if (statements.removal.empty()) return;
        if (failedBefore > 0 || bad > 0) {
            log_.LogProgress("Failed to remove rows from " + sourceTable);
            return;
        }
        // Only a file's removal is rewritten: the other templates name the table alone.
        const LinkStatement removal = source.throughApplicationDatabase
                                          ? statementFor(aliases_, source, statements.removal)
                                          : LinkStatement{statements.removal, {}};
        const std::int64_t removed = readLink.ExecDirect(removal.sql);
        log_.LogProgress(std::to_string(removed) + " rows removed from " + sourceTable);
    } catch (...) {  // any failure is raised again after this
        ReRaiseError(kFailurePrefix + CurrentErrorDescription());
    }
}

SqlDialect NativeTransfer::SourceDialect(const std::string& sourceTable) {
    const std::string aliasName = ExtractAliasName(sourceTable);
    const auto alias = aliases_.FindAlias(aliasName);
    if (alias->ChannelType() == kChannelFile) return SqlDialect::Desktop;
    alias->NativeLink();  // the DBMS name comes with the connection
    return DialectOfDbms(alias->DbmsName());
}

}  // namespace zelk
