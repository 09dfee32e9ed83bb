#include "sync/key_region.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "sync/classification_buffer.h"
#include "sync/key_comparison.h"
#include "sync/merge_pass.h"
#include "sync/recordset_chain.h"
#include "sync/side_reading.h"
#include "zelk/engine_errors.h"

namespace zelk {
namespace {

// The larger side as the walk takes it: the rows of each batch of the chain in turn. A row that
// the database gave for a key of the batch without being equal to it as the classification
// compares keys (a text of another case, where the database ignores case) is passed over: the
// method does not classify the larger side's rows that no key of the smaller side has.
class ChainRows final : public SideRows {
public:
    ChainRows(std::string query, const std::string& keyTable, const std::shared_ptr<ado::Connection>& keyConnection,
              const std::shared_ptr<ado::Connection>& connection, bool single, const RecordsetChain::Orders& orders,
              std::vector<KeyKind> kinds)
        : kinds_(std::move(kinds)) {
        rows_ = chain_.OpenRecordset(query, keyTable, keyConnection, connection, single ? 1 : 0, orders);
        readMatchingRow();
    }

    const std::vector<ado::FieldInfo>& fields() const override { return chain_.fields(); }
    bool atEnd() const override { return !rows_ || rows_->eof(); }
    const std::vector<automation::Variant>& values() const override { return values_; }
    void advance() override {
        chain_.MakeRecordsetMoveNext(rows_);
        readMatchingRow();
    }

private:
    bool matchesBatchKey() const {
        for (const auto& key : chain_.batchKeys()) {
            bool equal = true;
            for (std::size_t j = 0; equal && j < kinds_.size(); ++j) {
                const KeyValue mine(values_[j], kinds_[j]);
                equal = !mine.isNull() && compare(mine, KeyValue(key[j], kinds_[j])) == 0;
            }
            if (equal) return true;
        }
        return false;
    }

    void readMatchingRow() {
        for (; !atEnd(); chain_.MakeRecordsetMoveNext(rows_)) {
            ReadCurrentRow(*rows_, values_);
            if (matchesBatchKey()) return;
        }
    }

    RecordsetChain chain_;
    std::vector<KeyKind> kinds_;  // of the key columns, first in the query
    std::shared_ptr<ado::Recordset> rows_;
    std::vector<automation::Variant> values_;
};

// KEY_REGION: the smaller side's keys within its filter, in the order its walk reads them,
// texts without the blanks around them (a key padded by a CHAR column finds its partner).
void fillKeyRegion(StatementRunner& runner, const SideConnection& side, const ParsedSyncPair& pair, SyncSide which,
                   DriverReadLine& driverRead) {
    const auto keys =
        ReadSideInKeyOrder(runner, side, pair, which, SideColumns::Keys, SideFetching::InStep, driverRead);
    TempTable region(runner);
    region.Initialize(keys->fields(), ClassTableName(kKeyRegionTable, pair));
    ScratchWriteGroup writes(runner);
    std::vector<automation::Variant> row;
    for (; !keys->atEnd(); keys->advance()) {
        row = keys->values();
        for (auto& value : row)
            if (value.isString()) value = automation::Trim(*value.stringValue());
        writes.Begin();
        region.CopyOneRow(row);
        writes.RowTaken();
    }
    writes.Begin();
    region.Flush();
    writes.Commit();
    region.Dump();
}

std::vector<KeyKind> keyKinds(const SideRows& rows, const ParsedSyncPair& pair) {
    std::vector<KeyKind> kinds;
    for (std::size_t i = 0; i < pair.columnCount(); ++i)
        if (pair.isKey(i))
            kinds.push_back(rows.holdsMomentTexts(kinds.size()) ? KeyKind::SqliteDate
                                                                : KeyKindOfType(rows.fields().at(i).type));
    return kinds;
}

void dropKeyRegion(StatementRunner& runner, const ParsedSyncPair& pair) noexcept {
    try {
        runner.DropTable(ClassTableReference(ClassTableName(kKeyRegionTable, pair)));
    } catch (...) {
        // it goes with the next classification
    }
}

}  // namespace

void ClassifyByKeyRegion(AliasLookup& aliases, StatementRunner& runner, std::int64_t s, std::int64_t t,
                         const ParsedSyncPair& pair, ClassTableMask mask, bool single, ClassifiedRows* into,
                         EngineLog* log) {
    dropKeyRegion(runner, pair);
    try {
        const SideConnection source = ConnectSide(aliases, runner, pair.sourceTable);
        const SideConnection target = ConnectSide(aliases, runner, pair.targetTable);
        const bool sourceSmaller = s < t;
        const SideConnection& larger = sourceSmaller ? target : source;
        const SyncSide smallerSide = sourceSmaller ? SyncSide::Source : SyncSide::Target;
        const SyncSide largerSide = sourceSmaller ? SyncSide::Target : SyncSide::Source;
        if (!larger.connection) RaiseTextError("The rows of " + larger.reference + " cannot be read by their keys.");

        const SideConnection& smaller = sourceSmaller ? source : target;
        DriverReadLine driverRead(log);
        fillKeyRegion(runner, smaller, pair, smallerSide, driverRead);
        const auto smallerRows = ReadSideInKeyOrder(runner, smaller, pair, smallerSide, SideColumns::All,
                                                    FetchingFor(runner, smaller, larger), driverRead);
        // The key rows come as the smaller side's walk read them (SQLite keeps a table's rows in
        // the order they were written); each batch in the larger side's key order.
        ChainRows largerRows(SideRowsStatement(larger, pair, largerSide), ClassTableName(kKeyRegionTable, pair),
                             runner.Shared().AppDbConnection(), larger.connection, single,
                             {" ORDER BY rowid", KeyOrderClause(larger, pair, largerSide)},
                             keyKinds(*smallerRows, pair));
        if (sourceSmaller)
            MergePass(runner, *smallerRows, largerRows, pair, mask, kConvertTarget, nullptr, into);
        else
            MergePass(runner, largerRows, *smallerRows, pair, mask, kConvertSource, nullptr, into);
    } catch (...) {  // any failure is raised again after this
        dropKeyRegion(runner, pair);
        ReRaiseError();
    }
    dropKeyRegion(runner, pair);
}

}  // namespace zelk
