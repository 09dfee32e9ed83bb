#include "sync/key_checks.h"

#include "facade/not_built_yet.h"

namespace zelk {

bool KeyChecks::CheckUniqueness(const std::string&, std::shared_ptr<ado::Recordset>&) {
    RaiseNotBuiltYet("CheckUniqueness");
}

bool KeyChecks::CheckKeyMapping(std::string&, std::shared_ptr<ado::Recordset>&, std::string&, const std::string&,
                                const std::string&, const std::string&, const std::string&) {
    RaiseNotBuiltYet("CheckKeyMapping");
}

}  // namespace zelk
