#pragma once
// A dBase table of the tests, written with shapelib: people.dbf (code page 1252 by its
// language byte) with numeric, character, date, logical and memo fields, and its dBase III
// memo file people.dbt. Rows: 1 Ann (memo "first line\r\nsecond"), 2 "Stra\xDF" "e" with
// nulls, 3 deleted, 4 Bob.
// Link PkgConfig::SHAPELIB where this is used.

#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::testing {

inline void writeDbaseMemoFile(const std::filesystem::path& file, const std::vector<std::string>& memos) {
    std::string bytes(512, '\0');
    const std::size_t next = 1 + memos.size();
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((next >> (8 * i)) & 0xFF);
    bytes[16] = 0x03;
    for (const std::string& memo : memos) {
        std::string block = memo + "\x1A\x1A";
        block.resize(512, '\0');
        bytes += block;
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

inline void writePeopleTable(const std::filesystem::path& folder) {
    const std::string file = (folder / "people.dbf").string();
    DBFHandle dbf = DBFCreateEx(file.c_str(), "LDID/87");
    if (!dbf) throw std::runtime_error("cannot write " + file);
    DBFAddField(dbf, "ID", FTInteger, 5, 0);
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    DBFAddField(dbf, "AMOUNT", FTDouble, 8, 2);
    DBFAddNativeFieldType(dbf, "BORN", 'D', 8, 0);
    DBFAddNativeFieldType(dbf, "ACTIVE", 'L', 1, 0);
    DBFAddNativeFieldType(dbf, "NOTE", 'M', 10, 0);
    DBFWriteIntegerAttribute(dbf, 0, 0, 1);
    DBFWriteStringAttribute(dbf, 0, 1, "Ann");
    DBFWriteDoubleAttribute(dbf, 0, 2, 12.5);
    char born[] = "19800301";
    DBFWriteAttributeDirectly(dbf, 0, 3, born);
    DBFWriteLogicalAttribute(dbf, 0, 4, 'T');
    DBFWriteStringAttribute(dbf, 0, 5, "1");
    DBFWriteIntegerAttribute(dbf, 1, 0, 2);
    DBFWriteStringAttribute(dbf, 1, 1,
                            "Stra\xDF"
                            "e");
    for (int field = 2; field < 6; ++field) DBFWriteNULLAttribute(dbf, 1, field);
    DBFWriteIntegerAttribute(dbf, 2, 0, 3);
    DBFWriteStringAttribute(dbf, 2, 1, "Gone");
    for (int field = 2; field < 6; ++field) DBFWriteNULLAttribute(dbf, 2, field);
    DBFMarkRecordDeleted(dbf, 2, 1);
    DBFWriteIntegerAttribute(dbf, 3, 0, 4);
    DBFWriteStringAttribute(dbf, 3, 1, "Bob");
    DBFWriteDoubleAttribute(dbf, 3, 2, -3.25);
    char leapDay[] = "20240229";
    DBFWriteAttributeDirectly(dbf, 3, 3, leapDay);
    DBFWriteLogicalAttribute(dbf, 3, 4, 'F');
    DBFWriteStringAttribute(dbf, 3, 5, "2");
    DBFClose(dbf);
    writeDbaseMemoFile(folder / "people.dbt", {"first line\r\nsecond", "Bob's \xE9t\xE9"});
}

}  // namespace tarnwick::testing
