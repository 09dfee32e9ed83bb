#pragma once
// The provider's data types read from its schema rowset, for the type choice of new tables.

#include "types/provider_types.h"

namespace ado {
class Recordset;
}

namespace zelk {

// The rows of a provider-types schema rowset (OpenSchema adSchemaProviderTypes, an alias's
// getDataTypes), normalised for the type choice. The rowset's Filter and Sort are cleared.
ProviderTypeList ProviderTypesOf(ado::Recordset& rowset);

}  // namespace zelk
