#include "sql/qualified_names.h"

namespace zelk {

std::vector<NamePart> SplitQualifiedName(std::string_view text) { return sqltext::splitQualifiedName(text); }

std::string DesktopIdentifier(std::string_view name) { return sqltext::desktopIdentifier(name); }

}  // namespace zelk
