#pragma once
// The attribute names under which the rows of a persisted XML rowset carry their fields' values.
// A field's own name serves when it is an XML name not taken before; otherwise the rows use "c"
// and the field's position, and the schema gives the real name in rs:name. Header only: the
// native library's record files name their fields the same way, so one reader takes both.

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

inline bool isXmlName(std::string_view name) {
    auto isNameStart = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    auto isNameChar = [&](unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; };
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!isNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

// One attribute name per field name, in order, all distinct.
inline std::vector<std::string> rowsetAttributeNames(const std::vector<std::string>& fieldNames) {
    std::set<std::string> taken;
    for (const std::string& name : fieldNames)
        if (isXmlName(name)) taken.insert(name);
    std::set<std::string> used;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        std::string name = fieldNames[i];
        if (!isXmlName(name) || used.count(name)) {
            name = std::string("c").append(std::to_string(i));
            while (taken.count(name) || used.count(name)) name += "_";
        }
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

}  // namespace ado
