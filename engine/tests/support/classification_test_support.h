#pragma once
// Pairs of tables generated for the classification's tests, with the classes every row must
// come out in, decided when the rows were made: keys on one side or both, pairs made equal
// (also by a trailing blank or Nulls on both sides) or made to differ (a letter's case, a cent,
// a Null against a value, a day). Text keys are CHAR columns (padded with blanks where the
// database pads them) of mixed case and non-ASCII letters.

#include "sync_test_support.h"

#include "sync/class_tables.h"
#include "sync/merge_pass.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelk::test_support {

enum class KeyShape { Whole, Text, Composite };
enum class Presence { Mixed, SourceOnly, Disjoint };

struct GeneratedRow {
    std::optional<long> id;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::string> amount;
    std::optional<std::string> day;
};

struct GeneratedPair {
    std::vector<GeneratedRow> source;
    std::vector<GeneratedRow> target;
    // The keys (as keyText gives them) that each classification table must hold.
    std::map<ClassTableBit, std::vector<std::string>> expected;
};

GeneratedPair GeneratePair(unsigned seed, KeyShape shape, Presence presence, int keys);
// The key of a row as the tests compare keys: the number, the text without the blanks around
// it, or both joined by "|".
std::string KeyText(KeyShape shape, const GeneratedRow& row);
const char* ShapeName(KeyShape shape);

class ClassificationFixture : public SyncFixture {
protected:
    using SyncFixture::SyncFixture;

    // Creates the table on the server with the rows and returns the side's definition text.
    std::string makeSide(const SideEngine& side, const std::string& stem, KeyShape shape,
                         const std::vector<GeneratedRow>& rows);
    // The pair of two definitions, prepared as the operations prepare it.
    ParsedSyncPair preparePair(std::string source, std::string target);
    // The keys held by the classification table of the bit, sorted.
    std::vector<std::string> classifiedKeys(ClassTableBit bit, KeyShape shape);
    bool appDbTableExists(std::string_view table);
    // Every table of the mask holds the keys expected; tables outside the mask do not exist.
    void expectClasses(const GeneratedPair& generated, ClassTableMask mask, KeyShape shape);
    // Every class of the mask holds the keys expected in its recordset, in key order, and no
    // classification table exists.
    void expectHeldClasses(const GeneratedPair& generated, const ClassRecordsets& held, ClassTableMask mask,
                           KeyShape shape);
};

}  // namespace zelk::test_support
