#pragma once
// IValidate: the record-validation interface that the engine publishes for its users. The
// engine holds only the interface class, which answers an empty text; nothing in the system
// implements or calls it.

#include "automation/collection.h"

#include <string>

namespace zelk {

class IValidate {
public:
    virtual ~IValidate() = default;

    // fields: the fields of one record.
    virtual std::string ValidateRecord(automation::Collection&) { return {}; }
};

}  // namespace zelk
