#pragma once
// One Linux source of registry keys: it answers for every key below the place where the
// registry table mounts it. Names are the key names below that place.

#include "automation/vb_text.h"
#include "registry/registry_key.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

using automation::equalsNoCase;

using KeyNames = std::vector<std::string>;

class KeySource {
public:
    virtual ~KeySource() = default;
    virtual bool hasKey(const KeyNames& names) const = 0;
    virtual std::optional<Value> value(const KeyNames& names, std::string_view name) const = 0;
    virtual std::vector<std::string> subkeys(const KeyNames& names) const = 0;
};

const KeySource& odbcIniKeys();
const KeySource& odbcInstKeys();
const KeySource& appPathKeys();
const KeySource& classesRootKeys();
const KeySource& oracleHomeKeys();

Value textValue(std::string text);

}  // namespace registry
