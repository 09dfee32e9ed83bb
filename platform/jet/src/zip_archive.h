#pragma once
// The members of a ZIP archive (stored or deflated, no ZIP64), as an .xlsx workbook is.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace jet {

class ZipArchive {
public:
    // Throws jet::Error when the file cannot be read or is no ZIP archive.
    explicit ZipArchive(const std::filesystem::path& path);

    // The member's bytes, or nullopt when there is no such member. Throws jet::Error for a
    // damaged member.
    std::optional<std::string> read(std::string_view name) const;

private:
    struct Entry {
        unsigned method = 0;
        std::size_t compressedSize = 0;
        std::size_t size = 0;
        std::size_t localHeader = 0;
    };

    std::string bytes_;
    std::string name_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace jet
