// jet_dbase(folder='...', table='name'): a .dbf table of a dBase folder, read whole through
// shapelib's DBF reader. Memo fields, which shapelib leaves as block numbers, are read from
// the memo file beside the table (.dbt of dBase, .fpt of FoxPro). Texts are converted to
// UTF-8 from the code page that the table's language byte (or a .cpg file) names.

#include <iconv.h>
#include <shapefil.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "table_modules.h"

namespace jet {
namespace {

namespace fs = std::filesystem;

// The iconv names of the code pages that dBase language bytes (LDID) name.
const char* codePageOfLanguage(int ldid) {
    switch (ldid) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59: return "CP1252";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0x66: return "CP865";
    case 0x67: return "CP861";
    case 0x6A: return "CP737";
    case 0x6B: return "CP857";
    case 0x78: return "CP950";
    case 0x79: return "CP949";
    case 0x7A: return "CP936";
    case 0x7B: return "CP932";
    case 0x7C: return "CP874";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    case 0xCC: return "CP1257";
    // A language byte outside this table gives null, which sourceCodePage() turns into CP1252.
    default: return nullptr;
    }
}

// shapelib gives "LDID/n" for the language byte, or a .cpg file's text.
std::string sourceCodePage(DBFHandle dbf) {
    const char* page = DBFGetCodePage(dbf);
    if (!page || !*page) return "CP1252";  // no language byte: the ANSI page dBase for Windows writes
    const std::string text = page;
    if (text.starts_with("LDID/")) {
        // The number starts after the five characters of "LDID/": "LDID/87" gives 87, which is
        // 0x57, so CP1252. A number that the table does not list also ends as CP1252, so an
        // unknown language byte never stops the load.
        const char* name = codePageOfLanguage(std::atoi(text.c_str() + 5));
        return name ? name : "CP1252";
    }
    if (automation::equalsNoCase(text, "UTF-8") || automation::equalsNoCase(text, "UTF8")) return "UTF-8";
    // A .cpg text of digits alone gets the prefix iconv expects: "1251" becomes "CP1251". Any
    // other text goes to iconv_open as it stands, and TextDecoder throws if iconv does not know
    // it.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return "CP" + text;
    return text;
}

// Converts table texts to UTF-8 through one iconv handle that lives as long as the object. A
// source that is UTF-8 already opens no handle, so identity_ must be tested before handle_ is used
// or closed. Copying is ruled out because two objects would close the same handle.
class TextDecoder {
public:
    explicit TextDecoder(const std::string& codePage) : identity_(codePage == "UTF-8") {
        if (identity_) return;
        handle_ = iconv_open("UTF-8", codePage.c_str());
        // iconv_open reports failure as -1, not as null. Throwing here means the destructor does
        // not run, so the failed handle is never passed to iconv_close.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) throw Error("the code page " + codePage + " cannot be read here");
    }
    ~TextDecoder() {
        if (!identity_) iconv_close(handle_);
    }
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    std::string operator()(std::string_view text) const {
        // Texts of bytes below 0x80 are taken over unchanged whatever the code page, which spares
        // most plain names and values the conversion.
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (identity_ || ascii) return std::string(text);
        // A character takes at least one byte of the source and at most four in UTF-8, so four
        // times the length is room enough: 10 bytes get 44. The conversion therefore needs no loop
        // that grows the buffer.
        std::string out(text.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* at = out.data();
        std::size_t outLeft = out.size();
        // The call with null pointers puts the handle back into its initial state, so that a text
        // that failed halfway cannot influence the next one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle_, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1))
            throw Error("a text of the table is not in its code page");
        // iconv has lowered outLeft by what it wrote, so the difference is the true length: with
        // 44 bytes of room and 32 left, 12 are kept.
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    bool identity_;
    iconv_t handle_{};
};

// The memo file of a table: dBase III and IV (.dbt) or FoxPro (.fpt) blocks.
class MemoFile {
public:
    // Takes the first memo file that exists beside the table and loads it whole. Without one the
    // constructor succeeds and path_ stays empty, which is what present() reports; a table without
    // memo fields needs no such file.
    explicit MemoFile(const fs::path& table) {
        for (const char* ext : {".dbt", ".DBT", ".fpt", ".FPT"}) {
            fs::path candidate = table;
            candidate.replace_extension(ext);
            std::error_code ec;
            if (!fs::exists(candidate, ec)) continue;
            std::ifstream in(candidate, std::ios::binary);
            bytes_.assign(std::istreambuf_iterator<char>(in), {});
            foxPro_ = automation::equalsNoCase(std::string(ext), ".fpt");
            // Set before the block size is read, because damaged() puts the path into its message.
            path_ = candidate.string();
            // The two formats differ in byte order as well as in place: the bytes 00 40 at offset
            // 6 of an .fpt file read as 64.
            blockSize_ = foxPro_ ? bigEndian(6, 2) : littleEndian(20, 2);
            if (!foxPro_ && (blockSize_ == 0 || bytes_.size() < 512 || bytes_[16] != 0x03)) blockSize_ = 512;
            // Only a FoxPro file can get here with 0, as the line above replaces a zero of the
            // other kind. A block size of 0 would place every memo at the start of the file.
            if (blockSize_ == 0) throw damaged("no block size");
            return;
        }
    }

    bool present() const { return !path_.empty(); }

    // The text of the memo that starts at the block; empty for block 0.
    std::string read(std::size_t block) const {
        if (block == 0) return {};
        // Block numbers count from the start of the file, so block 3 of 512 bytes starts at byte
        // 1536.
        const std::size_t at = block * blockSize_;
        if (at >= bytes_.size()) throw damaged("a memo block lies beyond its end");
        // A FoxPro block has a header of 8 bytes, whose last four hold the length of the text
        // alone, so nothing is subtracted here, unlike in the dBase IV case below.
        if (foxPro_) return span(at + 8, bigEndian(at + 4, 4));
        // dBase IV: a block header FF FF 08 00 and the length including the header.
        if (bytes_.size() >= at + 8 && static_cast<unsigned char>(bytes_[at]) == 0xFF &&
            static_cast<unsigned char>(bytes_[at + 1]) == 0xFF && bytes_[at + 2] == 0x08)
            return span(at + 8, littleEndian(at + 4, 4) - 8);
        // dBase III: the text runs to the first end-of-file mark.
        const std::size_t end = bytes_.find('\x1A', at);
        // Without an end mark the text runs to the end of the file.
        return bytes_.substr(at, (end == std::string::npos ? bytes_.size() : end) - at);
    }

private:
    std::size_t bigEndian(std::size_t at, int count) const {
        if (bytes_.size() < at + count) throw damaged("cut off");
        std::size_t n = 0;
        // The cast to unsigned char matters: a byte of 0x80 or more could otherwise be
        // sign-extended and overwrite the higher bytes with ones.
        for (int i = 0; i < count; ++i) n = n << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return n;
    }
    std::size_t littleEndian(std::size_t at, int count) const {
        if (bytes_.size() < at + count) throw damaged("cut off");
        std::size_t n = 0;
        // Runs from the last byte down, since that one is the most significant: the bytes 00 02
        // read as 512.
        for (int i = count - 1; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return n;
    }
    // Compares length with what is left instead of adding it to at, a sum that could overflow. A
    // dBase IV length below 8, from which read() subtracts 8, arrives here as a huge number and is
    // refused as well.
    std::string span(std::size_t at, std::size_t length) const {
        if (at > bytes_.size() || length > bytes_.size() - at) throw damaged("a memo runs beyond its end");
        return bytes_.substr(at, length);
    }
    Error damaged(const std::string& why) const {
        return Error("the memo file " + path_ + " is damaged (" + why + ")");
    }

    std::string path_;
    std::string bytes_;
    bool foxPro_ = false;
    std::size_t blockSize_ = 512;
};

struct CloseDbf {
    void operator()(DBFHandle dbf) const { DBFClose(dbf); }
};

// Turns the table name of a statement into an existing file: "orders$", "orders" and "orders#dbf"
// all become "orders.dbf". The first "#" stands for the dot, and a name with another extension
// gets ".dbf" added behind it.
fs::path tableFile(const std::string& folder, std::string table) {
    if (!table.empty() && table.back() == '$') table.pop_back();
    const std::size_t hash = table.find('#');
    if (hash != std::string::npos) table[hash] = '.';
    fs::path file = fs::path(folder) / table;
    if (!automation::equalsNoCase(file.extension().string(), ".dbf")) file += ".dbf";
    // dBase names are matched without regard to case, as on the system that wrote them.
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    // The folder is searched only when the exact name is missing. A folder that cannot be listed
    // yields no entries, so it ends in the error below too.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (automation::equalsNoCase(entry.path().filename().string(), file.filename().string())) return entry.path();
    throw Error("the dBase folder " + folder + " has no table " + table);
}

struct Column {
    char kind;  // the dBase field type: C, N, F, L, D, M and the like
    int decimals;
};

std::string declaredType(const Column& c, int width) {
    switch (c.kind) {
    case 'N':
    // Whole numbers of up to 18 digits fit a 64-bit integer; from a width of 19 on the column is
    // declared DOUBLE.
    case 'F': return c.decimals == 0 && width < 19 ? "INTEGER" : "DOUBLE";
    case 'I': return "INTEGER";
    case 'B':
    case 'O':
    case 'Y': return "DOUBLE";
    case 'L': return "BOOLEAN";
    case 'D': return "DATE";
    case 'M': return "MEMO";
    default: return "VARCHAR(" + std::to_string(width) + ")";
    }
}

CellValue cellOf(const Column& c, const std::string& raw, const MemoFile& memos, const TextDecoder& decode) {
    const std::string text = automation::Trim(raw);
    switch (c.kind) {
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'O':
    case 'Y': {
        // Asterisks fill a number field whose value did not fit its width, so they count as NULL
        // like a blank field.
        if (text.empty() || text.find_first_not_of("*") == std::string::npos) return {};
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use. A rest, as in "12A", keeps the field
        // as text instead of cutting it to 12.
        if (*end != '\0') return decode(text);
        if (c.kind == 'I' || (c.decimals == 0 && c.kind == 'N')) return static_cast<sqlite3_int64>(number);
        return number;
    }
    case 'L':
        if (text == "T" || text == "t" || text == "Y" || text == "y") return sqlite3_int64{1};
        if (text == "F" || text == "f" || text == "N" || text == "n") return sqlite3_int64{0};
        return {};
    case 'D':
        // Dates are stored as eight characters, so "20240315" becomes "2024-03-15"; any other
        // length is NULL.
        if (text.size() != 8) return {};
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    case 'M': {
        // A missing memo file makes the memo NULL; it does not stop the table from loading.
        if (text.empty() || !memos.present()) return {};
        const std::size_t block = static_cast<std::size_t>(std::strtoull(text.c_str(), nullptr, 10));
        // Block 0 means that the record has no memo. It is caught here because read() would give
        // an empty text, not NULL.
        if (block == 0) return {};
        return decode(memos.read(block));
    }
    // Works on raw, not on the trimmed text, so leading blanks stay and only the padding at the
    // end goes.
    default: return decode(raw.substr(0, raw.find_last_not_of(' ') + 1));
    }
}

}  // namespace

MemoryTable loadDbaseTable(const ModuleArguments& args) {
    const std::string folder = args.required("folder");
    const fs::path file = tableFile(folder, args.required("table"));
    const std::unique_ptr<DBFInfo, CloseDbf> dbf(DBFOpen(file.c_str(), "rb"));
    if (!dbf) throw Error("the dBase table " + file.string() + " cannot be read (no .dbf file, or a damaged one)");
    const TextDecoder decode(sourceCodePage(dbf.get()));
    const MemoFile memos(file);
    MemoryTable table;
    std::vector<Column> columns;
    for (int i = 0; i < DBFGetFieldCount(dbf.get()); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
        // Both column lists grow together, so one index serves the field, its Column and the value
        // in a row.
        columns.push_back({DBFGetNativeFieldType(dbf.get(), i), decimals});
        table.columns.push_back({decode(name), declaredType(columns.back(), width)});
    }
    for (int r = 0; r < DBFGetRecordCount(dbf.get()); ++r) {
        // dBase only marks a deleted record and leaves it in the file, so the table can have fewer
        // rows than the record count.
        if (DBFIsRecordDeleted(dbf.get(), r)) continue;
        std::vector<CellValue> row;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // The pointer leads into shapelib's own buffer, which the next field read reuses, so
            // cellOf() must copy the value within this pass.
            const char* raw = DBFReadStringAttribute(dbf.get(), r, c);
            if (!raw)
                throw Error("the dBase table " + file.string() + " is damaged (row " + std::to_string(r + 1) + ")");
            // dBase's empty values: blanks, "*" filled numbers, "?" logicals, zero dates.
            if (DBFIsAttributeNULL(dbf.get(), r, c))
                row.emplace_back();
            else
                row.push_back(cellOf(columns[c], raw, memos, decode));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace jet
