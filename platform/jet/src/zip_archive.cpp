/*
 * Opens a ZIP archive read-only through libzip and reads whole members into memory, turning
 * libzip's error codes into messages that name the workbook. A member that is absent gives an
 * empty optional, while one that is there but cannot be read in full throws. The directory's size
 * for a member fixes the buffer, and the data is then held to exactly that size.
 */
#include "zip_archive.h"

#include "jet/error.h"

namespace jet {
namespace {

// One GiB. The size an archive claims is checked against this before the buffer is allocated.
constexpr zip_uint64_t kMaxMemberSize = zip_uint64_t{1} << 30;

struct CloseMember {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The returned text belongs to the error object, so it is copied before zip_error_fini
    // releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& path) : name_(path.string()) {
    int code = ZIP_ER_OK;
    archive_.reset(zip_open(name_.c_str(), ZIP_RDONLY, &code));
    if (archive_) return;
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ: throw Error("the workbook " + name_ + " does not exist or cannot be read");
    case ZIP_ER_NOZIP: throw Error("the workbook " + name_ + " is neither an .xlsx nor an .xls workbook");
    default: throw Error("the workbook " + name_ + " is damaged (" + errorText(code) + ")");
    }
}

std::optional<std::string> ZipArchive::read(std::string_view name) const {
    // libzip needs a null-terminated name, which a string_view does not promise.
    const std::string member(name);
    const zip_int64_t index = zip_name_locate(archive_.get(), member.c_str(), 0);
    if (index < 0) return std::nullopt;
    const auto damaged = [&](const std::string& why) {
        return Error("the workbook " + name_ + " is damaged (" + member + ": " + why + ")");
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip flags which fields it filled in, so the size counts only when its flag is set.
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        throw damaged(zip_strerror(archive_.get()));
    if (stat.size > kMaxMemberSize) throw damaged("too large");
    const std::unique_ptr<zip_file_t, CloseMember> file(
        zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        switch (zip_error_code_zip(zip_get_error(archive_.get()))) {
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_ENCRNOTSUPP: throw Error("the workbook " + name_ + " is protected by a password");
        case ZIP_ER_COMPNOTSUPP: throw Error("the workbook " + name_ + " uses a compression this system cannot read");
        default: throw damaged(zip_strerror(archive_.get()));
        }
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_uint64_t total = 0;
    // Reading on to the end lets libzip compare the checksum.
    for (;;) {
        char spare;
        // Once the buffer is full, reading goes on with one spare byte. For a member of 5 bytes,
        // the read after the fifth returns 0 at a proper end; a count of 1 makes the total 6 and
        // shows that the data is longer than stated.
        char* at = total < bytes.size() ? bytes.data() + total : &spare;
        const zip_uint64_t room = total < bytes.size() ? bytes.size() - total : 1;
        const zip_int64_t count = zip_fread(file.get(), at, room);
        if (count < 0) throw damaged(zip_file_strerror(file.get()));
        if (count == 0) break;
        total += static_cast<zip_uint64_t>(count);
        if (total > bytes.size()) throw damaged("longer than its directory says");
    }
    // An early end of the data would otherwise leave the zero bytes of the prefilled buffer at the
    // tail of the result.
    if (total != bytes.size()) throw damaged("shorter than its directory says");
    return bytes;
}

}  // namespace jet
