#pragma once
// The long cells of a result that a query window shows: before a recordset is bound to a grid,
// the bytes of each blob cell move into a temporary file whose path takes their place, and each
// long text stays whole in a group while its cell shows at most 500 characters and a marker.
// Both groups are keyed by the cell's key (record "_" field, both 1-based) and describe the
// result in the grid; the record tools and the long-value viewers read them.

#include "automation/collection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace tarnwick {

class ProgramContext;

// A long text cell shows this many characters before its marker.
inline constexpr std::size_t kLongTextShown = 500;

// "12_3": the third field of the twelfth record.
std::string CellKey(std::int64_t record, std::size_t field);

// The first 500 characters, "...... (data is truncated)" and the cell's key; characters, not
// bytes, so a cut never splits one.
std::string LongTextCellMarker(const std::string& text, const std::string& key);

// The names of the recordset's blob and long text columns (ADO types 201, 203, 205), in
// field order; only a recordset with one of them is prepared.
std::vector<std::string> LongColumnNames(const ado::Recordset& recordset);

// The long cells of one window's result. Blob files are named after the window ("MainWin", or
// a database window's alias) followed by their source name "BLOB" and the cell's key.
class ResultCells {
public:
    explicit ResultCells(std::string windowPrefix) : prefix_(std::move(windowPrefix)) {}

    // The window's groups; none until a result needs them.
    const std::shared_ptr<automation::Collection>& BlobGroup() const { return blobGroup_; }
    const std::shared_ptr<automation::Collection>& LongTextGroup() const { return longTextGroup_; }

    // Lets both groups go (a new execution); their files stay in the temporary folder.
    void Drop();

    // Replaces every blob and long text cell of the recordset by its prepared value, as read
    // values, not as changes of the rows; the recordset ends on its first record.
    void PrepareLongFields(ProgramContext& context, ado::Recordset& recordset);

    // Moves one blob cell of the current record into its file and puts the file's path, as
    // bytes, in its place.
    void AddBlobToGroup(ProgramContext& context, ado::Field& field, const std::string& key);

    // Deletes the files of the blob group and empties it.
    void ClearBlobGroup();

    // Puts back, in a copy of the prepared result (filtered or sorted alike), the whole values
    // that its cells stand for: each cut text the group's text, each blob path its file's bytes.
    // The copy ends on its first record. A blob whose file has gone raises an error rather than
    // let its path pass for its value.
    void RestoreWholeValues(ado::Recordset& copy) const;

private:
    // A blob cell's file still to be written; it joins the group once written.
    struct PendingBlobFile {
        automation::ByteArray bytes;
        std::string path;
        std::string key;
    };

    // Puts the cell's file path in its place; the file still to be written, when there is one.
    std::optional<PendingBlobFile> placeBlob(ProgramContext& context, ado::Field& field, const std::string& key);
    // Writes the files of a preparation on other threads while it goes on (creating many small
    // files is what a preparation waits for); the written ones join the group in order.
    class BlobFileBatches;
    // The file written: it joins the group; else its failure is shown.
    void settleBlobFile(ProgramContext& context, const PendingBlobFile& file, const std::string& failure);
    // The group is made at the first cell of a preparation, or emptied when it exists.
    automation::Collection& freshGroup(std::shared_ptr<automation::Collection>& group, bool& started);
    std::string tempPath(const ProgramContext& context, const std::string& name) const;
    // The whole value of one prepared cell, or none when the cell was not prepared.
    std::optional<automation::Variant> wholeText(const std::string& shown) const;
    std::optional<automation::Variant> wholeBlob(const automation::ByteArray& shown) const;

    std::string prefix_;
    std::shared_ptr<automation::Collection> blobGroup_;
    std::shared_ptr<automation::Collection> longTextGroup_;
};

}  // namespace tarnwick
