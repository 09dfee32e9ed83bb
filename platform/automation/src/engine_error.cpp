#include "automation/engine_error.h"

#include <utility>

namespace automation {

EngineError::EngineError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

EngineError EngineError::withDescription(std::string description) const {
    return EngineError(number_, source_, std::move(description));
}

void raiseRuntimeError(std::int32_t number, const std::string& description) {
    throw EngineError(number, kRuntimeSource, description);
}

}  // namespace automation
