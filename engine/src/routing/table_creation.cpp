#include "routing/table_creation.h"

#include "facade/not_built_yet.h"

namespace zelk {

void TableCreation::CreateTableAs(const std::string&, std::string&, automation::Variant*) {
    RaiseNotBuiltYet("CreateTableAs");
}

void TableCreation::RemoveLongField(std::string&, std::string&, automation::Variant&) {
    RaiseNotBuiltYet("RemoveLongField");
}

}  // namespace zelk
