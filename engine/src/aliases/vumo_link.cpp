/*
 * Wraps one connection of the native library, held as a numeric handle, and turns the library's
 * negative results into engine errors. Connect obtains the handle and Disconnect or the destructor
 * gives it back; in between, a statement goes from PrepareQuery through optional array binding and
 * execution to CloseQuery. The transfers work on links passed to them and count themselves in
 * users_ under usersMutex_, so that IsLost leaves a busy link alone. A failed transfer is raised
 * either as cancelled work or as a TransferFailure that carries the number of rows already
 * committed.
 */
#include "aliases/vumo_link.h"

#include "ado/cancellation.h"
#include "aliases/parameter_array.h"
#include "automation/vb_text.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_keyword_search.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zelk {
namespace {

// Serves the error messages, where the library is told the size, and the blob exports, which
// receive the buffer alone; a change must suit both.
constexpr std::int32_t kMessageBufferSize = 256;
// Property values can be paths (a SQLite database name): room for any path.
constexpr std::int32_t kPropertyBufferSize = 4096;
// Enough for a first try only: GetKeywords reads a longer list again with a larger buffer.
constexpr std::int32_t kKeywordBufferSize = 1000;
constexpr std::int32_t kInfoBufferSize = 400;
constexpr std::int32_t kActionStatusCapacity = 1024;

// The library's message for a code, of a connection and statement (negative: none).
std::string libraryText(std::int32_t connection, std::int32_t statement, std::int32_t code) {
    std::array<char, kMessageBufferSize> buffer{};
    char* text = buffer.data();
    // A failed lookup gives an empty text, which lets callers fall back on wording of their own.
    if (GetLastErrorMsg(connection, statement, code, &text, static_cast<std::int16_t>(buffer.size())) != 0) return {};
    return BufferText(buffer.data(), buffer.size());
}

}  // namespace

// Stops at the first NUL or at size, whichever comes first, so a buffer filled to its end without
// a terminator is not read past.
std::string BufferText(const char* buffer, std::size_t size) {
    return std::string(buffer, std::find(buffer, buffer + size, '\0'));
}

// Disconnect sets the handle to -1, so a closed link is not closed twice. The result is ignored
// here because a destructor has no caller to raise it to.
VumoLink::~VumoLink() {
    if (handle_ >= 0) CloseDatabase(handle_);
}

// Zero is a valid handle; only a negative one means that there is no connection.
void VumoLink::requireOpened() const {
    if (handle_ < 0) RaiseTextError("Database " + dsnName_ + " not opened.");
}

void VumoLink::requireStatement(std::int16_t statement) {
    if (statement < 0) RaiseTextError("Invalid query handle.");
}

// Callers pass -1 for an error that belongs to the connection and not to a statement; any other
// negative value is brought to the same -1.
std::string VumoLink::ErrorText(std::int32_t statement, std::int32_t code) const {
    requireOpened();
    return libraryText(handle_, statement < 0 ? -1 : statement, code);
}

void VumoLink::raiseLibraryError(std::int32_t statement, std::int32_t code) const {
    RaiseTextError(ErrorText(statement, code));
}

// The first DSN pair decides, whatever the case of its key. Without one the earlier name stays,
// and later messages go on using it.
void VumoLink::TakeDsnName(const std::string& connectionString) {
    for (const auto& [key, value] : sqltext::readConnectionPairs(connectionString)) {
        if (!sqltext::equalsAsciiNoCase(key, "dsn")) continue;
        dsnName_ = value;
        return;
    }
}

void VumoLink::Connect(const std::string& connectionString) {
    // The name is taken before the open so that a failed attempt can already name the database.
    TakeDsnName(connectionString);
    const std::int32_t result = OpenDatabase(automation::Trim(connectionString).c_str());
    if (result < 0) {
        // The driver's reason (the library keeps the message of the last open that failed).
        const std::string reason = libraryText(-1, -1, result);
        RaiseTextError("Cannot open database " + dsnName_ + (reason.empty() ? "" : ": " + reason));
    }
    // Reached only after a successful open, so a failed Connect leaves handle_ as it was.
    handle_ = static_cast<std::int16_t>(result);
}

bool VumoLink::IsLost(bool askServer) const {
    // The lock is held through the library call: a transfer must take the same mutex to register
    // itself, so it cannot start on this link until the question is answered.
    const std::scoped_lock lock(usersMutex_);
    // a transfer that uses the link tells its own failure
    if (users_ > 0 || handle_ < 0) return false;
    std::array<char, 2> answer{};
    const char* property = askServer ? "CONNECTION_LOST_ASKED" : "CONNECTION_LOST";
    // Anything but a result of 1 with the letter Y counts as not lost, a failed property call
    // included.
    return GetDbProperty(handle_, property, answer.data(), static_cast<std::int32_t>(answer.size())) == 1 &&
           answer[0] == 'Y';
}

// Reports false for a closed link instead of raising, since it is called while a transfer's
// failure is being put together and must not replace that error.
bool VumoLink::CommitOutcomeUnknown() const noexcept {
    if (handle_ < 0) return false;
    std::array<char, 2> answer{};
    return GetDbProperty(handle_, "COMMIT_UNKNOWN", answer.data(), static_cast<std::int32_t>(answer.size())) == 1 &&
           answer[0] == 'Y';
}

void VumoLink::Disconnect() {
    // On failure the handle is kept, so the link still counts as open and the destructor tries the
    // close again.
    if (CloseDatabase(handle_) < 0) RaiseTextError("Cannot close database " + dsnName_);
    handle_ = -1;
}

bool VumoLink::FastReadOk() {
    requireOpened();
    return IsFastReadOk(handle_) != 0;
}

bool VumoLink::FastWriteOk() {
    requireOpened();
    return IsFastWriteOk(handle_) != 0;
}

std::int16_t VumoLink::PrepareQuery(const std::string& qry) {
    requireOpened();
    const std::int32_t result = MakeSQL(handle_, qry.c_str());
    if (result < 0) {
        // The failed call produced no statement handle, so the message is asked of the connection.
        const std::string text = ErrorText(-1, result);
        RaiseTextError(text.empty() ? "PrepareQuery failed." : text);
    }
    return static_cast<std::int16_t>(result);
}

void VumoLink::CloseQuery(std::int16_t st_handle) {
    requireOpened();
    requireStatement(st_handle);
    if (FreeSQL(handle_, st_handle) < 0) RaiseTextError("Cannot close query.");
}

std::shared_ptr<automation::Collection> VumoLink::ExecuteQuery(std::int16_t st_handle, std::int32_t& param_array_size) {
    // RowMax is a reference parameter, so the 0 needs a variable; whatever is written back to it
    // is dropped.
    std::int32_t all = 0;
    return ExecuteQueryTop(st_handle, all, param_array_size);
}

std::shared_ptr<automation::Collection> VumoLink::ExecuteQueryTop(std::int16_t st_handle, std::int32_t& RowMax,
                                                                  std::int32_t& param_array_size) {
    requireOpened();
    requireStatement(st_handle);
    const std::int32_t result = Execute(handle_, st_handle, param_array_size);
    // The error is raised before any fetch, so results are read only from a statement that ran.
    if (result < 0) raiseLibraryError(st_handle, result);
    return FetchResults(st_handle, RowMax);
}

std::int32_t VumoLink::ExecDirect(const std::string& query) {
    requireOpened();
    const std::int32_t result = ExecuteDirect(handle_, query.c_str());
    if (result < 0) raiseLibraryError(-1, result);
    return result;
}

// The library reads the bound values when the statement is executed, so parray must stay alive and
// in place until then. A failure is looked up under the statement, not the connection.
std::int32_t VumoLink::BindParameterArray(std::int16_t hcmd, std::int16_t parno, ParameterArray& parray) {
    requireOpened();
    requireStatement(hcmd);
    const std::int32_t result = parray.BindParam(handle_, hcmd, parno);
    if (result < 0) raiseLibraryError(hcmd, result);
    return result;
}

namespace {

void requireLinkOpened(const VumoLink& link) {
    if (link.Handle() < 0) RaiseTextError("Database " + link.DsnName() + " not opened");
}

// The native library asks a running transfer's caller between row sets whether to stop: the
// engine's caller cancelled the work of the thread that runs the transfer.
std::int32_t transferCancelled() { return ado::cancellationRequested() ? 1 : 0; }

// The static local registers the callback once per process, on the first transfer, even when
// several threads arrive together; the comma expression only gives the variable a value.
void watchCancellation() { [[maybe_unused]] static const bool watched = (VumoSetCancelCheck(transferCancelled), true); }

}  // namespace

void VumoLink::raiseTransferFailure(std::int32_t code, std::int32_t rowsCommitted) const {
    // A cancelled transfer also comes back with a negative code, so cancellation is checked first;
    // otherwise it would be reported as a library failure.
    if (ado::cancellationRequested()) ado::raiseCancelledWork();
    try {
        raiseLibraryError(-1, code);
    } catch (const automation::EngineError& error) {
        // The library error is raised and caught just to obtain it as an EngineError, which is
        // then wrapped with the row count and the commit state.
        throw TransferFailure(error, rowsCommitted, CommitOutcomeUnknown());
    }
}

// Extends the description, for example to "disk full (120 rows committed before the failure)". The
// unextended error is kept in libraryError_ so that the text can be built anew with another count.
TransferFailure::TransferFailure(const automation::EngineError& error, std::int32_t rowsCommitted,
                                 bool commitOutcomeUnknown)
    : automation::EngineError(error.withDescription(
          error.description() + " (" + std::to_string(rowsCommitted) + " rows committed before the failure" +
          (commitOutcomeUnknown ? std::string("; ") + kCommitOutcomeUnknownText : std::string()) + ")")),
      libraryError_(error),
      rowsCommitted_(rowsCommitted),
      commitOutcomeUnknown_(commitOutcomeUnknown) {}

// Starts from the library's own error, so the text holds one total and not two notes: 200 rows
// here after 1000 earlier ones read as 1200. The sum is made in 64 bits and capped at INT32_MAX.
TransferFailure TransferFailure::AfterEarlierRows(std::int64_t rows) const {
    return TransferFailure(libraryError_,
                           static_cast<std::int32_t>(std::min<std::int64_t>(rowsCommitted_ + rows, INT32_MAX)),
                           commitOutcomeUnknown_);
}

// Marks the links of a transfer as in use for as long as it runs.
class LinksInUse {
public:
    explicit LinksInUse(std::initializer_list<VumoLink*> links) {
        for (VumoLink* link : links) {
            // One link can play several roles in a transfer; it is counted once and therefore
            // released once.
            if (std::find(links_.begin(), links_.end(), link) != links_.end()) continue;
            // Each mutex is released before the next is taken, so two transfers naming the same
            // links in opposite order cannot block each other.
            const std::scoped_lock lock(link->usersMutex_);
            ++link->users_;
            links_.push_back(link);
        }
    }
    ~LinksInUse() {
        for (VumoLink* link : links_) {
            const std::scoped_lock lock(link->usersMutex_);
            --link->users_;
        }
    }
    LinksInUse(const LinksInUse&) = delete;
    LinksInUse& operator=(const LinksInUse&) = delete;

private:
    std::vector<VumoLink*> links_;
};

std::int32_t VumoLink::FastDataTransfer(const std::string& writeSQL, VumoLink& writeLink, const std::string& readSQL,
                                        VumoLink& readLink, std::int32_t& successCount, std::int32_t& failureCount) {
    requireLinkOpened(writeLink);
    requireLinkOpened(readLink);
    watchCancellation();
    // Lives until the function is left, by return or by exception, so the links are still marked
    // while a failure is being reported.
    const LinksInUse inUse{&writeLink, &readLink};
    const std::int32_t result = TransferData(writeSQL.c_str(), writeLink.Handle(), readSQL.c_str(), readLink.Handle(),
                                             &successCount, &failureCount);
    if (result < 0) raiseTransferFailure(result, successCount);
    return result;
}

std::int32_t VumoLink::ChosenDataTransfer(const std::string& writeSQL, VumoLink& writeLink, const std::string& readSQL,
                                          VumoLink& readLink, const std::string& controlSQL, VumoLink& controlLink,
                                          std::int32_t& successCount, std::int32_t& failureCount) {
    requireLinkOpened(writeLink);
    requireLinkOpened(readLink);
    requireLinkOpened(controlLink);
    watchCancellation();
    // The control link is marked as well, because the library works on it during the transfer just
    // as on the other two.
    const LinksInUse inUse{&writeLink, &readLink, &controlLink};
    const std::int32_t result =
        TransferChosenData(writeSQL.c_str(), writeLink.Handle(), readSQL.c_str(), readLink.Handle(), controlSQL.c_str(),
                           controlLink.Handle(), &successCount, &failureCount);
    if (result < 0) raiseTransferFailure(result, successCount);
    return result;
}

void VumoLink::BeginTran() {
    requireOpened();
    if (BeginTrans(handle_) < 0) RaiseTextError("BeginTran failed");
    // Set only once the library has begun the transaction, so a failed start leaves the flag
    // unchanged.
    inTransaction_ = true;
}

void VumoLink::CommitTran() {
    requireOpened();
    if (CommitTrans(handle_) < 0) {
        // the transaction of a lost session is over; another one stays open
        if (IsLost(false)) inTransaction_ = false;
        RaiseTextError("CommitTran failed");
    }
    inTransaction_ = false;
}

void VumoLink::RollbackTran() {
    requireOpened();
    if (RollbackTrans(handle_) < 0) {
        // As in CommitTran, the flag falls only if the session is known to be lost. While a
        // transfer uses the link, IsLost answers false and the flag stays set.
        if (IsLost(false)) inTransaction_ = false;
        RaiseTextError("RollbackTran failed");
    }
    inTransaction_ = false;
}

std::vector<std::int16_t> VumoLink::GetActionError(std::int16_t cmd_handle) {
    requireOpened();
    // Holds one entry more than the capacity that the library is told.
    std::vector<std::int16_t> rows(static_cast<std::size_t>(kActionStatusCapacity) + 1, 0);
    std::int32_t count = kActionStatusCapacity;
    const std::int32_t failed = GetActionStatus(handle_, cmd_handle, rows.data(), &count);
    if (failed < 0) raiseLibraryError(cmd_handle, failed);
    // The indexes of the failed rows, and nothing after them.
    rows.resize(static_cast<std::size_t>(std::min(failed, kActionStatusCapacity)));
    return rows;
}

// Loading and saving differ only in the export passed as transfer. Success is judged by an empty
// msg, not by the result code, and msg is overwritten on every call.
bool VumoLink::BlobCall(BlobExport transfer, const std::string& query, const std::string& filename,
                        std::string& msg) const {
    std::array<char, kMessageBufferSize> buffer{};
    const std::int32_t result = transfer(query.c_str(), filename.c_str(), handle_, buffer.data());
    msg = BufferText(buffer.data(), buffer.size());
    // A link without a connection leaves the library's text empty: it is no success.
    if (msg.empty() && result < 0) msg = handle_ < 0 ? "Database " + dsnName_ + " not opened." : ErrorText(-1, result);
    return msg.empty();
}

bool VumoLink::LoadBlob(const std::string& query, const std::string& filename, std::string& msg) {
    return BlobCall(LoadBlobFromFile, query, filename, msg);
}

bool VumoLink::SaveBlob(const std::string& query, const std::string& filename, std::string& msg) {
    return BlobCall(SaveBlobToFile, query, filename, msg);
}

std::string VumoLink::GetDbInfo() {
    // Starts out zeroed, so if the library writes nothing the answer is an empty text.
    std::array<char, kInfoBufferSize> buffer{};
    DbInfor(handle_, buffer.data(), kInfoBufferSize);
    return BufferText(buffer.data(), buffer.size());
}

std::string VumoLink::GetProperty(const std::string& name) {
    std::string buffer(kPropertyBufferSize, '0');
    // Only a negative result is a failure; a property with an empty value is returned as such.
    if (GetDbProperty(handle_, name.c_str(), buffer.data(), kPropertyBufferSize - 1) < 0)
        RaiseTextError("Cannot get " + name);
    return BufferText(buffer.data(), buffer.size());
}

std::string VumoLink::GetKeywords() {
    std::string buffer(kKeywordBufferSize, '0');
    std::int32_t length = GetDbKeywords(handle_, buffer.data(), kKeywordBufferSize - 1);
    // The returned length is that of the whole list, even if it did not fit. A length of 2500
    // leads to a buffer of 2502 characters, of which the library is offered 2501.
    if (length >= kKeywordBufferSize - 1) {
        // The list is longer than the usual buffer: read it whole.
        buffer.assign(static_cast<std::size_t>(length) + 2, '0');
        length = GetDbKeywords(handle_, buffer.data(), length + 1);
    }
    // Checked after the possible second read, so it covers a failure of either call.
    if (length < 0) RaiseTextError("Cannot get keywords");
    return BufferText(buffer.data(), buffer.size());
}

std::int32_t VumoLink::WaitTableReady(const std::string& tblname, std::int32_t rows) {
    // Ten units of waiting per row, but at least 20: 1 row gives 20 and 50 rows give 500. The
    // product is made in 64 bits, so 300000000 rows are capped at INT32_MAX instead of
    // overflowing.
    const auto timeout = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{rows} * 10, 20, INT32_MAX));
    return WaitForTableReady(handle_, tblname.c_str(), rows, timeout);
}

}  // namespace zelk
