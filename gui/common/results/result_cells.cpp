/*
 * Replaces the long values of a fresh result by short ones that a grid can hold, and puts the
 * whole ones back into copies. PrepareLongFields sends each non-empty blob to a file, whose path
 * the cell takes, and each long text to longTextGroup_, cutting the cell if needed. Both groups
 * are keyed by CellKey, and a shortened cell ends in that key, which is how RestoreWholeValues
 * finds its value. BlobFileBatches writes files on other threads, while groups and recordset are
 * touched on the calling thread only.
 */
#include "common/results/result_cells.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/file_helpers.h"
#include "common/results/long_value_display.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/workspace_file.h"

#include <deque>
#include <future>
#include <vector>

namespace tarnwick {
namespace {

constexpr const char* kBlobSourceStem = "BLOB";

bool isLongColumn(ado::DataType type) {
    return type == ado::adLongVarChar || type == ado::adLongVarWChar || type == ado::adLongVarBinary;
}

// Unicode drivers report VARCHAR as 202; both count as VARCHAR. A text of no more bytes than
// the limit has no more characters either, so most cells are judged without counting.
bool isLongText(ado::DataType type, const automation::Variant& value) {
    switch (type) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar: return true;
    case ado::adVarChar:
    case ado::adVarWChar: {
        const std::string* text = value.stringValue();
        // The limit itself is not long: a VARCHAR of 5000 characters stays as it is, one of 5001
        // is filed.
        return text && text->size() > kLongTextThreshold && automation::Len(*text) > kLongTextThreshold;
    }
    default: return false;
    }
}

// Judges the column alone, to skip others cheaply; a VARCHAR cell must still pass isLongText by
// its own length.
bool mayHoldLongCells(ado::DataType type) {
    return isLongColumn(type) || type == ado::adVarChar || type == ado::adVarWChar;
}

bool longerThanShown(const std::string& text) {
    return text.size() > kLongTextShown && automation::Len(text) > kLongTextShown;
}

// The engine's blob read hands over cells that already name their file: "BLOB" and the key.
bool namesItsFile(const automation::ByteArray& bytes) {
    // Only as many bytes as the stem has are compared, so a large picture is not turned into text
    // for this test.
    return ByteArrayToText(bytes, static_cast<std::int32_t>(std::string_view(kBlobSourceStem).size())) ==
           kBlobSourceStem;
}

automation::ByteArray pathBytes(const std::string& path) { return automation::ByteArray(path.begin(), path.end()); }

}  // namespace

std::string CellKey(std::int64_t record, std::size_t field) {
    // The separator keeps keys apart: record 1, field 12 gives "1_12", while record 11, field 2
    // gives "11_2".
    return std::to_string(record) + "_" + std::to_string(field);
}

std::string LongTextCellMarker(const std::string& text, const std::string& key) {
    // The key must stay last, since CutTextKey takes everything after the last marker. wholeText
    // rebuilds this string to compare it with the cell, so both must be formed alike.
    return automation::Left(text, kLongTextShown) + "...... " + kTruncatedMarker + key;
}

std::vector<std::string> LongColumnNames(const ado::Recordset& recordset) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < recordset.fields().count(); ++i) {
        const ado::Field& field = recordset.fields().item(i);
        if (isLongColumn(field.type())) names.push_back(field.name());
    }
    return names;
}

// Only this object's hold on the groups ends: another holder of a group keeps it, and no blob file
// is deleted here.
void ResultCells::Drop() {
    blobGroup_.reset();
    longTextGroup_.reset();
}

automation::Collection& ResultCells::freshGroup(std::shared_ptr<automation::Collection>& group, bool& started) {
    // The first long cell of a pass empties the group left by the result before, and later cells
    // just add to it. Blobs are told by the member's address, because their group also lists files
    // that have to be deleted.
    if (!started) {
        if (!group)
            group = std::make_shared<automation::Collection>();
        else if (&group == &blobGroup_)
            ClearBlobGroup();
        else
            group->clear();
        started = true;
    }
    return *group;
}

// Writes blob files in the background, one thread per batch, and registers them on the calling
// thread in the order they were added. Call add for each file and then finish; without finish,
// files not yet settled never reach the blob group.
class ResultCells::BlobFileBatches {
public:
    BlobFileBatches(ResultCells& cells, ProgramContext& context) : cells_(cells), context_(context) {}
    BlobFileBatches(const BlobFileBatches&) = delete;
    BlobFileBatches& operator=(const BlobFileBatches&) = delete;
    // A preparation that fails half-way still waits for its writers before their files go.
    ~BlobFileBatches() {
        // A future is not valid if its writer could not be started, and waiting on it would be
        // undefined.
        for (Batch& batch : inFlight_)
            if (batch.failures.valid()) batch.failures.wait();
    }

    void add(PendingBlobFile file) {
        gathering_.push_back(std::move(file));
        if (gathering_.size() == kBatchFiles) launch();
    }

    // Writes what is left and settles every file in order.
    void finish() {
        if (!gathering_.empty()) launch();
        while (!inFlight_.empty()) settleOldest();
    }

private:
    // These two bound the memory held: at most 8 x 2048 = 16384 files wait with writers, besides
    // the batch being gathered.
    static constexpr std::size_t kBatchFiles = 2048;
    static constexpr std::size_t kMostWriters = 8;

    struct Batch {
        std::vector<PendingBlobFile> files;
        // Entry i belongs to files[i] and is empty when that file was written.
        std::future<std::vector<std::string>> failures;
    };

    void launch() {
        // With all writers busy, this blocks until the oldest batch is done, which holds back the
        // reading of further rows.
        if (inFlight_.size() == kMostWriters) settleOldest();
        // a deque keeps each batch in place while its writer reads it
        Batch& batch = inFlight_.emplace_back(Batch{std::move(gathering_), {}});
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before it
        // gathers again.
        gathering_.clear();
        batch.failures = std::async(std::launch::async, [&files = batch.files] {
            std::vector<std::string> failures;
            failures.reserve(files.size());
            for (const PendingBlobFile& file : files) failures.push_back(WriteBytesAsImageFile(file.bytes, file.path));
            return failures;
        });
    }

    void settleOldest() {
        Batch& oldest = inFlight_.front();
        // get waits for the writer and rethrows an exception that ended it.
        const std::vector<std::string> failures = oldest.failures.get();
        for (std::size_t i = 0; i < oldest.files.size(); ++i)
            cells_.settleBlobFile(context_, oldest.files[i], failures[i]);
        // The batch goes only after its last file is settled, as oldest refers into the deque.
        inFlight_.pop_front();
    }

    ResultCells& cells_;
    ProgramContext& context_;
    std::vector<PendingBlobFile> gathering_;
    std::deque<Batch> inFlight_;
};

void ResultCells::PrepareLongFields(ProgramContext& context, ado::Recordset& recordset) {
    if (recordset.recordCount() == 0) return;
    recordset.moveFirst();
    bool blobsStarted = false;
    bool textsStarted = false;
    const std::size_t fieldCount = recordset.fields().count();
    // Declared before the loop, so that an exception from any row still runs the destructor, which
    // waits for the writers.
    BlobFileBatches blobFiles(*this, context);
    for (std::int64_t record = 1; !recordset.eof(); ++record, recordset.moveNext()) {
        for (std::size_t i = 0; i < fieldCount; ++i) {
            ado::Field& field = recordset.fields().item(i);
            if (!mayHoldLongCells(field.type())) continue;
            const automation::Variant& value = recordset.valueAt(record, i);
            if (value.isNull() || value.isEmpty()) continue;
            // Keys count fields from 1 while i counts from 0: the second field (i = 1) of record 3
            // gets "3_2".
            const std::string key = CellKey(record, i + 1);
            if (field.type() == ado::adLongVarBinary) {
                // This must precede placeBlob: an earlier result used the same names for the same
                // keys, and clearing later would delete files just placed.
                freshGroup(blobGroup_, blobsStarted);
                if (field.actualSize() > 0)
                    if (auto pending = placeBlob(context, field, key)) blobFiles.add(std::move(*pending));
            } else if (isLongText(field.type(), value)) {
                // The whole text is copied out before setValue overwrites the cell it comes from.
                std::string text = value.toString();
                const bool cut = longerThanShown(text);
                if (cut) field.setValue(automation::Variant(LongTextCellMarker(text, key)));
                // A long text short enough to show is filed as well, though its cell stays uncut
                // and carries no key.
                freshGroup(longTextGroup_, textsStarted).add(automation::Variant(std::move(text)), key);
            }
        }
        recordset.update();
    }
    // On return the writers are done, and each file written is listed in the blob group.
    blobFiles.finish();
    // the prepared values are what was read, not changes to send back
    recordset.acceptChanges();
    recordset.moveFirst();
}

std::string ResultCells::tempPath(const ProgramContext& context, const std::string& name) const {
    // Without a temporary folder the bare name is used, which is relative to the working
    // directory.
    const std::string& folder = context.programTempDir();
    return folder.empty() ? name : folder + "/" + name;
}

void ResultCells::AddBlobToGroup(ProgramContext& context, ado::Field& field, const std::string& key) {
    // A blob whose file exists already needs no write; any other goes through a batch of one, and
    // finish waits for it.
    if (auto pending = placeBlob(context, field, key)) {
        BlobFileBatches file(*this, context);
        file.add(std::move(*pending));
        file.finish();
    }
}

// Gives the cell its file path at once and returns the bytes still to be written, or nothing when
// the file only had to be renamed. For key "3_2" the new name is the prefix followed by "BLOB3_2".
std::optional<ResultCells::PendingBlobFile> ResultCells::placeBlob(ProgramContext& context, ado::Field& field,
                                                                   const std::string& key) {
    automation::ByteArray bytes = field.value().toBytes();
    if (!blobGroup_) blobGroup_ = std::make_shared<automation::Collection>();
    std::optional<PendingBlobFile> pending;
    std::string newPath;
    if (namesItsFile(bytes)) {
        // the engine's blob read wrote the file already: it only takes the window's name
        const std::string sourceName = ByteArrayToText(bytes);
        newPath = tempPath(context, prefix_ + sourceName);
        RenameTempFile(*blobGroup_, tempPath(context, sourceName), newPath, key);
    } else {
        // written under its final name at once: the same file as a write under "BLOB" and the
        // key and a rename, for one file operation less per cell
        const std::string name = prefix_ + kBlobSourceStem + key;
        RequireBareFileName(name);
        newPath = tempPath(context, name);
        pending = PendingBlobFile{std::move(bytes), newPath, key};
    }
    // The path is stored as bytes because the column is binary; wholeBlob and the picture display
    // turn it back into text.
    field.setValue(automation::Variant(pathBytes(newPath)));
    return pending;
}

void ResultCells::settleBlobFile(ProgramContext& context, const PendingBlobFile& file, const std::string& failure) {
    if (failure.empty())
        blobGroup_->add(automation::Variant(file.path), file.key);
    else
        context.userInterface().message(failure);
}

void ResultCells::ClearBlobGroup() {
    if (blobGroup_) DeleteListedFiles(*blobGroup_);
}

std::optional<automation::Variant> ResultCells::wholeText(const std::string& shown) const {
    if (!longTextGroup_) return std::nullopt;
    const std::optional<std::string> key = CutTextKey(shown);
    // No result means that the cell is to stay as it is, which also covers long texts that were
    // never cut.
    if (!key || !longTextGroup_->contains(*key)) return std::nullopt;
    const automation::Variant& whole = longTextGroup_->item(*key);
    // a text of the database that only looks like a marker stays as it is
    if (LongTextCellMarker(whole.toString(), *key) != shown) return std::nullopt;
    return whole;
}

std::optional<automation::Variant> ResultCells::wholeBlob(const automation::ByteArray& shown) const {
    if (!blobGroup_ || shown.empty()) return std::nullopt;
    const std::string path(shown.begin(), shown.end());
    // The last stem counts, since folder or prefix may contain it too: "BLOB/xBLOB3_2" yields
    // "3_2".
    const std::size_t stem = path.rfind(kBlobSourceStem);
    if (stem == std::string::npos) return std::nullopt;
    const std::string key = path.substr(stem + std::string_view(kBlobSourceStem).size());
    // The listed path must equal the cell's, so bytes that merely contain the stem are not taken
    // for a file name.
    if (!blobGroup_->contains(key) || blobGroup_->item(key).toString() != path) return std::nullopt;
    std::string bytes;
    std::string unused;
    zelk::ReadBytesFile(bytes, path, unused);
    // No bytes may mean an empty file or a missing one; only the missing one raises, so that its
    // loss is not passed off as an empty value.
    if (bytes.empty() && !FileExists(path))
        throw automation::EngineError(automation::vb_error::kFileNotFound, kProgramErrorSource,
                                      "The value of cell " + key + " is no longer in its file " + path + ".");
    return automation::Variant(automation::ByteArray(bytes.begin(), bytes.end()));
}

// Finds each value by the key within the cell, not by row or column number, so it also works on a
// copy with filtered rows.
void ResultCells::RestoreWholeValues(ado::Recordset& copy) const {
    if ((!blobGroup_ && !longTextGroup_) || (copy.bof() && copy.eof())) return;
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < copy.fields().count(); ++i)
        if (mayHoldLongCells(copy.fields().item(i).type())) columns.push_back(i);
    if (columns.empty()) return;
    for (copy.moveFirst(); !copy.eof(); copy.moveNext()) {
        bool changed = false;
        for (const std::size_t i : columns) {
            ado::Field& field = copy.fields().item(i);
            const automation::Variant& value = field.value();
            std::optional<automation::Variant> whole;
            if (const std::string* text = value.stringValue())
                whole = wholeText(*text);
            else if (const automation::ByteArray* bytes = value.bytesValue();
                     bytes && field.type() == ado::adLongVarBinary)
                whole = wholeBlob(*bytes);
            if (!whole) continue;
            field.setValue(*whole);
            changed = true;
        }
        if (changed) copy.update();
    }
    // The restored values count as the copy's original ones, not as edits. The move to the first
    // row matters because the loop ends past the last.
    copy.acceptChanges();
    copy.moveFirst();
}

}  // namespace tarnwick
