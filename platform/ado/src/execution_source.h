#pragma once
// The connection side of a recordset that an execution gave: it hands out the execution's
// further results (NextRecordset), reads the rows again (Requery) and writes the pending
// changes back (UpdateBatch).

#include "ado/recordset.h"
#include "ado/recordset_connection.h"
#include "connection_core.h"

#include <deque>

namespace ado {

// Opens the closed recordset with the fields and rows.
void fillRecordset(Recordset& recordset, Rowset rowset);
// Builds a client-side recordset holding the rows.
std::shared_ptr<Recordset> recordsetOf(Rowset rowset);

// Runs the statement and returns its first result (see Connection::execute); with `into`,
// that recordset is filled and returned in place of a new one.
std::shared_ptr<Recordset> executeStatement(const std::shared_ptr<ConnectionCore>& core, const std::string& sql,
                                            std::vector<ParameterInfo>& parameters, std::int64_t* recordsAffected,
                                            const std::shared_ptr<Recordset>& into = nullptr);

class ExecutionSource : public RecordsetConnection {
public:
    struct Execution {
        std::string sql;
        std::vector<ParameterInfo> parameters;
        std::deque<Result> remaining;  // results not yet handed out
    };

    ExecutionSource(std::shared_ptr<ConnectionCore> core, std::shared_ptr<Execution> execution, std::size_t index)
        : core_(std::move(core)), execution_(std::move(execution)), index_(index) {}

    // The recordset of the execution's next result, or null when none is left.
    static std::shared_ptr<Recordset> takeNext(const std::shared_ptr<ConnectionCore>& core,
                                               const std::shared_ptr<Execution>& execution, std::size_t index,
                                               std::int64_t* recordsAffected,
                                               const std::shared_ptr<Recordset>& into = nullptr);

    void updateBatch(Recordset& recordset, AffectEnum affect) override;
    void requery(Recordset& recordset) override;
    std::shared_ptr<Recordset> nextRecordset(Recordset& recordset, std::int64_t* recordsAffected) override;

private:
    std::shared_ptr<ConnectionCore> core_;
    std::shared_ptr<Execution> execution_;
    std::size_t index_;  // which result of the execution the recordset holds
};

}  // namespace ado
