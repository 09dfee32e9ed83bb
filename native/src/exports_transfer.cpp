// Exports of the transfers and of the progress callbacks.

#include "array_transfer.h"
#include "chosen_transfer.h"
#include "connection_table.h"
#include "export_guard.h"
#include "progress_notifier.h"
#include "row_transfer.h"
#include "text_copy.h"
#include "transfer_log.h"
#include "transfer_roads.h"
#include "vumo/vumo.h"
#include "vumo_error.h"

using namespace vumo;

namespace {

// The driver's message of a failed transfer stays with both connections, so that the caller
// finds it on either: the source's when it has one, else the destination's. A failure without
// any driver message keeps its own code (-21, -22, -23 say what went wrong).
int32_t shareFailure(const VumoError& error, DbConnection& reader, DbConnection& writer) {
    // When both have a text, the source's replaces the destination's. Since guardTransfer empties
    // both at the start, a text found here comes from this transfer.
    if (!reader.errorText().empty())
        writer.setErrorText(reader.errorText());
    else if (!writer.errorText().empty())
        reader.setErrorText(writer.errorText());
    return error.code();
}

// A transfer that ends on a failure says so in the log, with the reason.
int32_t loggedResult(int32_t result, const DbConnection* writer) {
    // Writes to the log without locking, so the caller must already hold the recording mutex, as
    // both transfer functions do.
    if (result >= 0 || !transferLog().isOpen()) return result;
    // Only SqlError uses the driver's text. Looking at the writer alone is enough, because
    // shareFailure has copied the source's text there by now. A bad handle comes with a null
    // writer and gets the rendered text.
    const std::string reason = result == codeValue(ErrorCode::SqlError) && writer && !writer->errorText().empty()
                                   ? writer->errorText()
                                   : renderErrorText(result);
    transferLog().writeLine("Transfer failed (" + std::to_string(result) + "): " + reason, true);
    return result;
}

template <typename Work>
int32_t guardTransfer(DbConnection& reader, DbConnection& writer, Work&& work) noexcept {
    return guardExportWith(
        [&] {
            // Texts left from earlier calls must not pass for this transfer's failure, nor a
            // commit of an earlier one for this one's.
            reader.setErrorText({});
            writer.setErrorText({});
            writer.setCommitOutcomeUnknown(false);
            return work();
        },
        [&](const VumoError* error) {
            // A null error means that something other than a VumoError was thrown; it has no code
            // of its own and becomes Internal.
            return error ? shareFailure(*error, reader, writer) : codeValue(ErrorCode::Internal);
        });
}

// ArraysWhenPossible is a wish, not a promise: it falls back to single rows when either driver
// lacks arrays.
enum class Path { ArraysWhenPossible, RowByRow };

int32_t transferRows(const char* writeStatement, int32_t writeConn, const char* readStatement, int32_t readConn,
                     int32_t* okCount, int32_t* badCount, Path path) {
    // The connections are locked first and the recording mutex second. TransferChosenData keeps
    // the same order; reversing it in one place could leave two transfers waiting for each other.
    // Both locks last until the function returns and so cover the log line at the end.
    const auto working = connectionTable().lockWork({readConn, writeConn});
    const std::lock_guard recording(recordingMutex());
    DbConnection* reader = connectionTable().find(readConn);
    // Skips the second lookup when the source is missing, so the one test below covers both
    // handles.
    DbConnection* writer = reader ? connectionTable().find(writeConn) : nullptr;
    if (reader == nullptr || writer == nullptr) return loggedResult(codeValue(ErrorCode::InvalidHandle), nullptr);
    const int32_t result = guardTransfer(*reader, *writer, [&] {
        const std::string write(textOrEmpty(writeStatement));
        const std::string read(textOrEmpty(readStatement));
        int32_t ok = 0, bad = 0;
        // The transfer needs real counters to refer to, so a null pointer is replaced by a local
        // whose count is dropped.
        int32_t& okRef = okCount ? *okCount : ok;
        int32_t& badRef = badCount ? *badCount : bad;
        const TransferRequest request{write, *writer, read, *reader, okRef, badRef};
        // One side is not enough: a source that fetches arrays with a destination that cannot bind
        // them still goes row by row.
        const bool arrays =
            path == Path::ArraysWhenPossible && reader->canFetchRowArrays() && writer->canBindParameterArrays();
        return arrays ? arrayTransfer(request) : rowTransfer(request);
    });
    return loggedResult(result, writer);
}

}  // namespace

extern "C" {

int32_t TransferData(const char* writeStatement, int32_t writeConn, const char* readStatement, int32_t readConn,
                     int32_t* okCount, int32_t* badCount) {
    return transferRows(writeStatement, writeConn, readStatement, readConn, okCount, badCount,
                        Path::ArraysWhenPossible);
}

// Goes row by row even when both drivers could use arrays.
int32_t TransferBlobData(const char* writeStatement, int32_t writeConn, const char* readStatement, int32_t readConn,
                         int32_t* okCount, int32_t* badCount) {
    return transferRows(writeStatement, writeConn, readStatement, readConn, okCount, badCount, Path::RowByRow);
}

int32_t TransferChosenData(const char* writeStatement, int32_t writeConn, const char* readStatement, int32_t readConn,
                           const char* controlStatement, int32_t controlConn, int32_t* okCount, int32_t* badCount) {
    const auto working = connectionTable().lockWork({readConn, writeConn, controlConn});
    const std::lock_guard recording(recordingMutex());
    DbConnection* reader = connectionTable().find(readConn);
    DbConnection* writer = reader ? connectionTable().find(writeConn) : nullptr;
    // Each lookup depends on the one before, so a control that is not null proves that all three
    // connections were found.
    DbConnection* control = writer ? connectionTable().find(controlConn) : nullptr;
    if (control == nullptr) return loggedResult(codeValue(ErrorCode::InvalidHandle), nullptr);
    // Only the source and the destination have their old texts cleared and a failure shared; the
    // control connection's text is not touched here.
    const int32_t result = guardTransfer(*reader, *writer, [&] {
        const std::string write(textOrEmpty(writeStatement));
        const std::string read(textOrEmpty(readStatement));
        const std::string chooser(textOrEmpty(controlStatement));
        int32_t ok = 0, bad = 0;
        int32_t& okRef = okCount ? *okCount : ok;
        int32_t& badRef = badCount ? *badCount : bad;
        return chosenTransfer(ChosenTransferRequest{TransferRequest{write, *writer, read, *reader, okRef, badRef},
                                                    chooser, *control, roadSettings()});
    });
    return loggedResult(result, writer);
}

// Waits for the recording mutex, so a callback is not registered in the middle of a transfer on
// another thread. A refusal and a thrown failure both give -1.
int32_t VumoAdvise(VumoProgressCallback callback) {
    return guardExportOr(-1, [&] {
        const std::lock_guard recording(recordingMutex());
        return progressNotifier().advise(callback) ? 0 : -1;
    });
}

// Gives 0 whether or not the callback was registered, as the result of unadvise is not looked at.
int32_t VumoUnadvise(VumoProgressCallback callback) {
    return guardExport([&] {
        const std::lock_guard recording(recordingMutex());
        progressNotifier().unadvise(callback);
        return 0;
    });
}

// Takes no recording mutex, so unlike VumoAdvise this call does not wait for a running transfer to
// end.
int32_t VumoSetCancelCheck(VumoCancelCheck check) {
    setCancelCheck(check);
    return 0;
}

}  // extern "C"
