/*
 * Runs statements and turns their results into recordsets. executeStatement queues all results of
 * a run in one shared Execution, and takeNext removes one at a time and attaches a source that
 * holds the queue and the result's index. nextRecordset goes on from the same queue, while requery
 * runs the stored SQL again and uses only the result at its own index.
 */
#include "execution_source.h"

#include "batch_update.h"
#include "packed_rows.h"
#include "running_statement.h"

namespace ado {

namespace {

void loadRowset(Recordset& recordset, Rowset& rowset) {
    recordset.loadRows(std::move(rowset.rows));
    if (rowset.packed) recordset.loadRows(std::shared_ptr<const PackedRows>(std::move(rowset.packed)));
}

}  // namespace

void fillRecordset(Recordset& recordset, Rowset rowset) {
    // Fields::append raises on an open recordset, so the fields go in before open().
    for (const auto& field : rowset.fields) recordset.fields().append(field);
    recordset.open();
    // The count is taken first because loadRowset moves the rows out of the rowset.
    const bool any = rowset.rowCount() > 0;
    loadRowset(recordset, rowset);
    if (any) recordset.moveFirst();
}

std::shared_ptr<Recordset> recordsetOf(Rowset rowset) {
    auto recordset = Recordset::create();
    fillRecordset(*recordset, std::move(rowset));
    return recordset;
}

std::shared_ptr<Recordset> executeStatement(const std::shared_ptr<ConnectionCore>& core, const std::string& sql,
                                            std::vector<ParameterInfo>& parameters, std::int64_t* recordsAffected,
                                            const std::shared_ptr<Recordset>& into) {
    auto results = core->guarded([&](Provider& provider) {
        return runInterruptibly(provider, [&](Provider& running) { return running.execute(sql, parameters); });
    });
    auto execution = std::make_shared<ExecutionSource::Execution>();
    execution->sql = sql;
    // Copied after the run, so requery starts from the parameters as execute left them.
    execution->parameters = parameters;
    execution->remaining.assign(std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()));
    return ExecutionSource::takeNext(core, execution, 0, recordsAffected, into);
}

std::shared_ptr<Recordset> ExecutionSource::takeNext(const std::shared_ptr<ConnectionCore>& core,
                                                     const std::shared_ptr<Execution>& execution, std::size_t index,
                                                     std::int64_t* recordsAffected,
                                                     const std::shared_ptr<Recordset>& into) {
    // Set before the queue is tested, so a caller also gets -1 when no result is left.
    if (recordsAffected) *recordsAffected = -1;
    if (execution->remaining.empty()) return nullptr;
    Result result = std::move(execution->remaining.front());
    execution->remaining.pop_front();
    auto recordset = into ? into : Recordset::create();
    // A result without a rowset still gives a recordset, but this function neither fills nor opens
    // it; the caller learns the affected count from recordsAffected.
    if (result.rowset) fillRecordset(*recordset, std::move(*result.rowset));
    if (recordsAffected) *recordsAffected = result.recordsAffected;
    recordset->setActiveConnection(std::make_shared<ExecutionSource>(core, execution, index));
    return recordset;
}

std::shared_ptr<Recordset> ExecutionSource::nextRecordset(Recordset&, std::int64_t* recordsAffected) {
    return takeNext(core_, execution_, index_ + 1, recordsAffected);
}

void ExecutionSource::requery(Recordset& recordset) {
    // The rerun works on a copy, so the stored parameters stay the same for the next requery.
    auto parameters = execution_->parameters;
    auto results = core_->guarded([&](Provider& provider) {
        return runInterruptibly(provider,
                                [&](Provider& running) { return running.execute(execution_->sql, parameters); });
    });
    // Tested before the rows are removed: if the rerun has no rowset at this index, the recordset
    // keeps its present rows. Only rows are replaced below, not the field list.
    if (index_ >= results.size() || !results[index_].rowset) return;
    recordset.removeAllRows();
    loadRowset(recordset, *results[index_].rowset);
    if (recordset.recordCount() > 0) recordset.moveFirst();
}

void ExecutionSource::updateBatch(Recordset& recordset, AffectEnum affect) {
    writePendingChanges(*core_, recordset, affect);
}

}  // namespace ado
