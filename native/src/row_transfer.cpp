#include "row_transfer.h"

#include <sqlext.h>

#include "db_connection.h"
#include "long_columns_last.h"
#include "progress_notifier.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "row_writer.h"
#include "source_count.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {

int32_t rowTransfer(const TransferRequest& request) {
    request.okCount = 0;
    request.badCount = 0;
    const std::optional<int32_t> counted = countSourceRows(request.reader, request.readStatement);
    if (counted && *counted == 0) return 0;
    const TransferProgress progress(counted.value_or(0));

    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    std::unique_ptr<QueryObject> destination = request.writer.newStatement();
    const std::optional<ReorderedSelect> reordered =
        moveLongColumnsLast(request.reader, source->handle(), request.readStatement);
    prepareReadBesideWrites(*source, request.writer);
    if (source->execDirectCommitted(reordered ? reordered->text : request.readStatement) < 0)
        raiseError(ErrorCode::SqlError);
    requireOneMarkerPerColumn(request.writeStatement, source->resultColumnCount());
    const std::vector<ColumnDescription> parameters = destination->describeWriteParameters(request.writeStatement);
    destination->prepare(request.writeStatement);
    SingleRowBinding binding =
        bindSingleRows(*source, *destination, parameters, reordered ? reordered->order : std::vector<int>{});

    TransferCommits commits(request.writer, readsOnDestination(request.reader, request.writer));
    RowWriter writer(*source, *destination, request.writeStatement, commits, binding);
    writeRecordHeaders(binding.columns);
    progress.start();
    int32_t total = 0;
    while (source->fetch() != SQL_NO_DATA) {
        writer.writeAndRecord(request.okCount, request.badCount);
        progress.advance(++total);
    }
    writeRecordFooters();
    progress.finish();
    return total;
}

}  // namespace vumo
