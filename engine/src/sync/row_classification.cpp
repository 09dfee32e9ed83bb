#include "sync/row_classification.h"

#include "sync/key_region.h"
#include "sync/merge_pass.h"
#include "sync/side_reading.h"
#include "zelk/engine_errors.h"

namespace zelk {

ClassTableMask RowClassification::ClassifyRows(std::int32_t taskType, const ParsedSyncPair& pair,
                                               const UnlikeRowsWatch* watch) {
    tables_.DropClassTables(pair.classTableSuffix);
    const ClassTableMask mask = ClassTableMaskFor(taskType);
    const MethodChoice choice = ChooseClassificationMethod(aliases_, runner_, mask, pair);
    switch (choice.method) {
    case ClassificationMethod::BothEmpty: RaiseEngineError(61);
    case ClassificationMethod::TooLarge: RaiseEngineError(60);
    case ClassificationMethod::SourceEmpty:
    case ClassificationMethod::TargetEmpty: ClassifyOneSideEmpty(pair, mask); break;
    case ClassificationMethod::KeyRegionSingle:
    case ClassificationMethod::KeyRegion:
        ClassifyByKeyRegion(aliases_, runner_, choice.sourceRows, choice.targetRows, pair, mask,
                            choice.method == ClassificationMethod::KeyRegionSingle);
        break;
    case ClassificationMethod::Merge: ClassifyByMerge(pair, mask, watch); break;
    }
    return mask;
}

// The walk of the merge over an empty side gives every row of the other one-sided, checks its
// keys as the merge does, and makes every table of the mask.
void RowClassification::ClassifyOneSideEmpty(const ParsedSyncPair& pair, ClassTableMask mask) {
    ClassifyByMerge(pair, mask);
}

void RowClassification::ClassifyByMerge(const ParsedSyncPair& pair, ClassTableMask mask, const UnlikeRowsWatch* watch) {
    const SideConnection source = ConnectSide(aliases_, runner_, pair.sourceTable);
    const SideConnection target = ConnectSide(aliases_, runner_, pair.targetTable);
    const auto sourceRows = ReadSideInKeyOrder(runner_, source, pair, SyncSide::Source, SideColumns::All,
                                               FetchingFor(runner_, source, target));
    const auto targetRows = ReadSideInKeyOrder(runner_, target, pair, SyncSide::Target, SideColumns::All,
                                               FetchingFor(runner_, target, source));
    MergePass(runner_, *sourceRows, *targetRows, pair, mask, kConvertTarget, watch);
}

}  // namespace zelk
