#pragma once
// The parts of a file path: "/" separates folders.

#include <string>
#include <string_view>

namespace zelk {

// The name after the last "/"; the whole path when it has none.
inline std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The folder up to and with the last "/"; "" (the current folder) when the path has none.
inline std::string FolderPrefixOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace zelk
