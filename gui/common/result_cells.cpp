/*
 * Prepares the long cells of a recordset for display. Binary cells go to files and keep only the
 * file's path; long texts are kept whole in a collection, and the cell is cut to a marker when it
 * is too long to show. Both collections are keyed by the cell's record and field, which is how a
 * cell leads back to its full value. PrepareLongFields walks the records on the calling thread and
 * gathers the files still to be written; writeBlobFiles then writes them together, on several
 * threads when there are many.
 */
#include "common/result_cells.h"

#include "common/file_helpers.h"
#include "common/long_value_display.h"
#include "common/program_context.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <atomic>
#include <thread>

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
        return text && text->size() > kLongTextThreshold && automation::Len(*text) > kLongTextThreshold;
    }
    default: return false;
    }
}

// Judges by column type alone, before a value is fetched. It must admit each type that
// PrepareLongFields handles, or those cells are passed over.
bool mayHoldLongCells(ado::DataType type) {
    return isLongColumn(type) || type == ado::adVarChar || type == ado::adVarWChar;
}

bool longerThanShown(const std::string& text) {
    return text.size() > kLongTextShown && automation::Len(text) > kLongTextShown;
}

// The engine's blob read hands over cells that already name their file: "BLOB" and the key.
bool namesItsFile(const automation::ByteArray& bytes) {
    return ByteArrayToText(bytes, static_cast<std::int32_t>(std::string_view(kBlobSourceStem).size())) ==
           kBlobSourceStem;
}

automation::ByteArray pathBytes(const std::string& path) { return automation::ByteArray(path.begin(), path.end()); }

}  // namespace

// The separator keeps keys apart: record 1, field 12 gives "1_12" and record 11, field 2 gives
// "11_2".
std::string CellKey(std::int64_t record, std::size_t field) {
    return std::to_string(record) + "_" + std::to_string(field);
}

// The key comes last, so the full text can be found from the shortened cell.
std::string LongTextCellMarker(const std::string& text, const std::string& key) {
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

// Only lets go of the collections; the files listed in the blob group are not deleted here.
void ResultCells::Drop() {
    blobGroup_.reset();
    longTextGroup_.reset();
}

// Empties a group once per run, at the first cell of its kind; started remembers that, so later
// cells add to the same group. The blob group is recognised by its address, because its files must
// be deleted as well.
automation::Collection& ResultCells::freshGroup(std::shared_ptr<automation::Collection>& group, bool& started) {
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

void ResultCells::PrepareLongFields(ProgramContext& context, ado::Recordset& recordset) {
    if (recordset.recordCount() == 0) return;
    recordset.moveFirst();
    bool blobsStarted = false;
    bool textsStarted = false;
    const std::size_t fieldCount = recordset.fields().count();
    std::vector<PendingBlobFile> blobFiles;
    // The record number counts from 1 in step with moveNext: valueAt reads by number while the
    // field writes to the current record, so both must mean the same row.
    for (std::int64_t record = 1; !recordset.eof(); ++record, recordset.moveNext()) {
        for (std::size_t i = 0; i < fieldCount; ++i) {
            ado::Field& field = recordset.fields().item(i);
            if (!mayHoldLongCells(field.type())) continue;
            const automation::Variant& value = recordset.valueAt(record, i);
            if (value.isNull() || value.isEmpty()) continue;
            const std::string key = CellKey(record, i + 1);
            if (field.type() == ado::adLongVarBinary) {
                // Called for a zero-length value too, so the previous run's files go even when
                // this cell yields none.
                freshGroup(blobGroup_, blobsStarted);
                if (field.actualSize() > 0)
                    if (auto pending = placeBlob(context, field, key)) blobFiles.push_back(std::move(*pending));
            } else if (isLongText(field.type(), value)) {
                // The full text is copied out before setValue overwrites the cell.
                std::string text = value.toString();
                const bool cut = longerThanShown(text);
                if (cut) field.setValue(automation::Variant(LongTextCellMarker(text, key)));
                // Each long text is kept, cut or not. The move comes after the marker is built,
                // which still needs the text.
                freshGroup(longTextGroup_, textsStarted).add(automation::Variant(std::move(text)), key);
            }
        }
        recordset.update();
    }
    writeBlobFiles(context, blobFiles);
    // the prepared values are what was read, not changes to send back
    recordset.acceptChanges();
    recordset.moveFirst();
}

// Without a temporary folder the bare name is used, relative to the current directory.
std::string ResultCells::tempPath(const ProgramContext& context, const std::string& name) const {
    const std::string& folder = context.programTempDir();
    return folder.empty() ? name : folder + "/" + name;
}

// The single-cell form of the same work: it adds to the group without emptying it, and one file is
// written on the calling thread.
void ResultCells::AddBlobToGroup(ProgramContext& context, ado::Field& field, const std::string& key) {
    if (auto pending = placeBlob(context, field, key)) writeBlobFiles(context, {std::move(*pending)});
}

// Returns the file still to be written, or nothing when it exists already. The caller must pass a
// returned entry to writeBlobFiles, since the cell names that path from here on.
std::optional<ResultCells::PendingBlobFile> ResultCells::placeBlob(ProgramContext& context, ado::Field& field,
                                                                   const std::string& key) {
    // Taken before the cell is overwritten with the path below.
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
    field.setValue(automation::Variant(pathBytes(newPath)));
    return pending;
}

void ResultCells::writeBlobFiles(ProgramContext& context, const std::vector<PendingBlobFile>& files) {
    constexpr std::size_t kFilesPerWriter = 256;
    constexpr std::size_t kMostWriters = 8;
    // One slot per file: a writer touches only the slots of the indexes it drew from next, so no
    // lock is needed.
    std::vector<std::string> failures(files.size());
    std::atomic<std::size_t> next{0};
    const auto write = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            failures[i] = WriteBytesAsImageFile(files[i].bytes, files[i].path);
    };
    // 600 files on four hardware threads give min(8, 4, 600 / 256 + 1) = 3 writers: two helpers
    // and the calling thread. An unknown thread count is reported as 0 and taken as 1.
    const std::size_t writers =
        std::min({kMostWriters, std::max<std::size_t>(1, std::thread::hardware_concurrency()), files.size() / kFilesPerWriter + 1});
    {
        // Leaving this block joins the helpers, so the failures are complete before they are read.
        std::vector<std::jthread> helpers;
        for (std::size_t w = 1; w < writers; ++w) helpers.emplace_back(write);
        write();
    }
    // The collection and the messages are left to the calling thread, in the order of the files. A
    // file that failed is reported and not entered in the group.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (failures[i].empty())
            blobGroup_->add(automation::Variant(files[i].path), files[i].key);
        else
            context.userInterface().message(failures[i]);
    }
}

void ResultCells::ClearBlobGroup() {
    if (blobGroup_) DeleteListedFiles(*blobGroup_);
}

}  // namespace tarnwick
