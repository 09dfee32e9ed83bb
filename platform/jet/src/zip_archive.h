#pragma once
// The members of a ZIP archive, as an .xlsx workbook is, read through libzip.

#include <zip.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace jet {

class ZipArchive {
public:
    // Throws jet::Error when the file cannot be read or is no ZIP archive.
    explicit ZipArchive(const std::filesystem::path& path);

    // The member's bytes, or nullopt when there is no such member. Throws jet::Error for a
    // damaged member (its checksum or compressed data wrong).
    std::optional<std::string> read(std::string_view name) const;

private:
    struct Discard {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    std::string name_;
    std::unique_ptr<zip_t, Discard> archive_;
};

}  // namespace jet
