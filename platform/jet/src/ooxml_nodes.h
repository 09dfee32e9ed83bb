#pragma once
// Elements of an Office Open XML part found by their local name, whatever prefix the
// writer of the part chose for its namespace.

#include <pugixml.hpp>

#include <string_view>

namespace jet {

inline std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

inline pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node node : parent.children())
        if (node.type() == pugi::node_element && localName(node) == name) return node;
    return {};
}

}  // namespace jet
