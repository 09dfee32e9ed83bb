#include "zip_archive.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

#include "jet/error.h"

namespace jet {
namespace {

constexpr std::size_t kMaxMemberSize = std::size_t{1} << 30;

std::uint32_t read16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t read32(std::string_view bytes, std::size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& path) : name_(path.string()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("the workbook " + name_ + " does not exist or cannot be read");
    std::ostringstream content;
    content << in.rdbuf();
    bytes_ = content.str();
    const std::string_view bytes(bytes_);
    const auto notZip = [&] { return Error("the workbook " + name_ + " is not an .xlsx file (only .xlsx workbooks can be read)"); };
    if (bytes.size() < 22) throw notZip();
    std::size_t end = bytes.size() - 22;
    const std::size_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    while (read32(bytes, end) != 0x06054b50) {
        if (end == lowest) throw notZip();
        --end;
    }
    const std::size_t count = read16(bytes, end + 10);
    std::size_t at = read32(bytes, end + 16);
    for (std::size_t i = 0; i < count; ++i) {
        if (at + 46 > bytes.size() || read32(bytes, at) != 0x02014b50) throw notZip();
        const std::size_t nameLength = read16(bytes, at + 28);
        const std::size_t next = at + 46 + nameLength + read16(bytes, at + 30) + read16(bytes, at + 32);
        if (at + 46 + nameLength > bytes.size()) throw notZip();
        Entry entry{read16(bytes, at + 10), read32(bytes, at + 20), read32(bytes, at + 24), read32(bytes, at + 42)};
        entries_.emplace(std::string(bytes.substr(at + 46, nameLength)), entry);
        at = next;
    }
}

std::optional<std::string> ZipArchive::read(std::string_view name) const {
    const auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    const Entry& entry = it->second;
    const std::string_view bytes(bytes_);
    const auto damaged = [&] { return Error("the workbook " + name_ + " is damaged (" + std::string(name) + ")"); };
    if (entry.localHeader + 30 > bytes.size() || read32(bytes, entry.localHeader) != 0x04034b50) throw damaged();
    const std::size_t data = entry.localHeader + 30 + read16(bytes, entry.localHeader + 26) + read16(bytes, entry.localHeader + 28);
    if (data > bytes.size() || entry.compressedSize > bytes.size() - data || entry.size > kMaxMemberSize) throw damaged();
    const std::string_view packed = bytes.substr(data, entry.compressedSize);
    if (entry.method == 0) return std::string(packed);
    if (entry.method != 8) throw Error("the workbook " + name_ + " uses a compression this system cannot read");
    std::string out(entry.size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw damaged();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || stream.total_out != out.size()) throw damaged();
    return out;
}

}  // namespace jet
