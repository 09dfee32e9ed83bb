#pragma once
// Classification by the keys of the smaller side (the key region): those keys go into the
// table KEY_REGION of the application database in key order, and the larger side is read only
// for them, a batch of keys per execution, through a RecordsetChain; the two streams then go
// through the classification's walk. The larger side's rows whose keys the smaller side lacks
// are never read: the method serves operations that do not need them.

#include "sync/class_tables.h"

#include <cstdint>

namespace zelk {

class AliasLookup;
class ClassifiedRows;
class EngineLog;
class StatementRunner;

// s and t are the rows of each side within its filter: the source is the smaller side when s
// is less than t, the target otherwise. single takes one key per execution, else ten.
// KEY_REGION is dropped afterwards, also after a failure, which is raised again. With `into`,
// the walk's rows go there instead of into the tables of the mask. The smaller side's reads
// are told in the log (when given) once when they go through the driver instead of by COPY.
void ClassifyByKeyRegion(AliasLookup& aliases, StatementRunner& runner, std::int64_t s, std::int64_t t,
                         const ParsedSyncPair& pair, ClassTableMask mask, bool single, ClassifiedRows* into = nullptr,
                         EngineLog* log = nullptr);

}  // namespace zelk
