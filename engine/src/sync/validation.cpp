#include "sync/validation.h"

#include "facade/not_built_yet.h"

namespace zelk {

std::shared_ptr<ado::Recordset> Validation::Validate(const std::string&, std::string&, std::vector<std::string>&,
                                                     std::vector<std::string>&, std::string&) {
    RaiseNotBuiltYet("Validate");
}

std::shared_ptr<ado::Recordset> Validation::Validate2(std::string&, std::string&, std::vector<std::string>&,
                                                      std::string&) {
    RaiseNotBuiltYet("Validate2");
}

}  // namespace zelk
