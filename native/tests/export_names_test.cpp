// libvumo.so exports the functions of the library's flat C interface under their names, and nothing else.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "vumo/vumo.h"

namespace {

// Compares what the built library really exports with fixed lists of names. The symbols are read
// with nm and checked in both directions: no name outside this set may appear, and the names from
// builtExports have to be there. Two more tests then use the library as a client would, once by
// looking names up at run time and once through ordinary linking. A name added to one of the built
// sets has to stand here too, or the two directions contradict each other.
const std::set<std::string> kPublicExports = {"BeginTrans",
                                              "BindParamArray",
                                              "CloseBadRecordFile",
                                              "CloseDatabase",
                                              "CloseFile2",
                                              "CloseLogFile",
                                              "CloseOkRecordFile",
                                              "CommitTrans",
                                              "CreateCrystalRptFromRst",
                                              "CrystalAutoReportReady",
                                              "DbInfor",
                                              "DebugPrint",
                                              "Execute",
                                              "ExecuteDirect",
                                              "FreeSQL",
                                              "GetActionStatus",
                                              "GetColumnType",
                                              "GetDbKeywords",
                                              "GetDbProperty",
                                              "GetDoubleFieldByIndex",
                                              "GetFieldByIndex",
                                              "GetLastErrorMsg",
                                              "GetQryColumns",
                                              "GetSetting",
                                              "GetSqlColumns",
                                              "GetSqlForengnKey",
                                              "GetSqlIndex",
                                              "GetSqlPrimaryKey",
                                              "GetSqlProcedureColumns",
                                              "GetTablesFromHTML",
                                              "HasResult",
                                              "IsFastReadOk",
                                              "IsFastWriteOk",
                                              "IsOdbcFunOk",
                                              "IsOleBmp",
                                              "LoadBlobFromFile",
                                              "LogFileReady",
                                              "MakeSQL",
                                              "Mimiz",
                                              "NextRecord",
                                              "NextResult",
                                              "OleBmpToBmp",
                                              "OpenBadRecordFile",
                                              "OpenDatabase",
                                              "OpenFile2",
                                              "OpenLogFile",
                                              "OpenOkRecordFile",
                                              "PassSetting",
                                              "PointerToLong",
                                              "RollbackTrans",
                                              "SaveBlobToFile",
                                              "SaveBytesAsImage",
                                              "SetLogFields",
                                              "SetLogHead",
                                              "StringToFile",
                                              "TransferBlobData",
                                              "TransferChosenData",
                                              "TransferData",
                                              "VumoAdvise",
                                              "VumoSetCancelCheck",
                                              "VumoUnadvise",
                                              "WaitForTableReady",
                                              "WriteFile2",
                                              "WriteLogFile"};

// The exports built so far.
const std::set<std::string> kBuiltExports = {
    "GetLastErrorMsg", "PassSetting", "GetSetting", "DebugPrint", "Mimiz", "PointerToLong", "OpenDatabase",
    "CloseDatabase", "BeginTrans", "CommitTrans", "RollbackTrans", "GetDbProperty", "GetDbKeywords", "DbInfor",
    "WaitForTableReady", "IsFastReadOk", "IsFastWriteOk", "MakeSQL", "BindParamArray", "Execute", "ExecuteDirect",
    "FreeSQL", "GetActionStatus", "HasResult", "NextResult", "NextRecord", "GetFieldByIndex", "GetDoubleFieldByIndex",
    "GetColumnType",
    // Transfers, progress, log and record files.
    "TransferData", "TransferChosenData", "TransferBlobData", "VumoAdvise", "VumoUnadvise", "VumoSetCancelCheck",
    "OpenLogFile", "CloseLogFile", "WriteLogFile", "LogFileReady", "SetLogHead", "SetLogFields", "OpenOkRecordFile",
    "CloseOkRecordFile", "OpenBadRecordFile", "CloseBadRecordFile"};

// The exports of files, HTML tables, bitmaps and the report engine built so far.
const std::set<std::string> kBuiltFileExports = {"OpenFile2",
                                                 "WriteFile2",
                                                 "CloseFile2",
                                                 "StringToFile",
                                                 "GetTablesFromHTML",
                                                 "IsOleBmp",
                                                 "SaveBytesAsImage",
                                                 "OleBmpToBmp",
                                                 "CreateCrystalRptFromRst",
                                                 "CrystalAutoReportReady",
                                                 "LoadBlobFromFile",
                                                 "SaveBlobToFile",
                                                 "GetSqlColumns",
                                                 "GetSqlProcedureColumns",
                                                 "GetSqlIndex",
                                                 "GetSqlPrimaryKey",
                                                 "GetSqlForengnKey",
                                                 "IsOdbcFunOk",
                                                 "GetQryColumns"};

// Joins the two sets in a copy, so the constants stay as they are. A name listed in both would
// count once.
std::set<std::string> builtExports() {
    std::set<std::string> names = kBuiltExports;
    names.insert(kBuiltFileExports.begin(), kBuiltFileExports.end());
    return names;
}

// Names of the functions and objects that the library's dynamic symbol table defines.
std::set<std::string> definedDynamicSymbols() {
    // "-D" reads the dynamic table, the one the loader uses, and "--defined-only" drops the
    // symbols the library merely imports. The posix format puts the name first and the kind
    // second, which the parsing below depends on. The single quotes keep a path with blanks
    // together as one shell word.
    const std::string command = std::string("nm -D --defined-only --format=posix '") + VUMO_LIBRARY_FILE + "'";
    // pclose is the deleter, so each way out of the function closes the stream and waits for the
    // command. A null pipe is never passed to it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a set. The check is therefore an EXPECT, followed by a return of its own.
    EXPECT_TRUE(pipe) << command;
    std::set<std::string> names;
    if (!pipe) return names;
    // The buffer is reused for each line of nm's output, and fgets leaves the loop at the end of
    // the output or on a read error.
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string name, kind;
        // A line such as "OpenDatabase T 1a40 5c" gives name "OpenDatabase" and kind "T"; the
        // address and size behind them are not read. A line with a single word leaves kind empty,
        // and the length test below is needed for that case, because searching for an empty string
        // succeeds at position 0.
        fields >> name >> kind;
        // Functions and data; absolute symbols (version nodes) are no exports.
        if (kind.size() == 1 && std::string("TtDdBbRrVvWwi").find(kind) != std::string::npos) names.insert(name);
    }
    return names;
}

// The two loops are set inclusions in opposite directions, and neither stops at the first
// mismatch, so one run names all the surplus and absent symbols.
TEST(ExportNames, OnlyThePublicNamesAreExported) {
    const std::set<std::string> exported = definedDynamicSymbols();
    // popen succeeds as soon as the shell starts, even when nm itself fails. The set is then empty
    // and the first loop below would pass without having checked a name.
    ASSERT_FALSE(exported.empty());
    for (const std::string& name : exported) EXPECT_TRUE(kPublicExports.count(name)) << name << " is exported";
    for (const std::string& name : builtExports()) EXPECT_TRUE(exported.count(name)) << name << " is not exported";
}

TEST(ExportNames, ExportsAreReachableByNameWithCLinkage) {
    // RTLD_NOW resolves the library's undefined functions at once, so an absent dependency fails
    // at this line and not in some later call. RTLD_LOCAL keeps its names out of the lookup of
    // libraries loaded afterwards. The handle is closed when the test ends, so pointers obtained
    // from it must not be used beyond that.
    std::unique_ptr<void, int (*)(void*)> library(dlopen(VUMO_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL), dlclose);
    ASSERT_TRUE(library) << dlerror();
    // dlsym compares the exact symbol name. A function compiled with C++ linkage would carry a
    // mangled name and give null here.
    for (const std::string& name : builtExports()) EXPECT_NE(dlsym(library.get(), name.c_str()), nullptr) << name;
    using RenderMessage = int32_t (*)(int32_t, int32_t, int32_t, char**, int16_t);
    // The cast hides the signature from the compiler: if GetLastErrorMsg changes its parameters,
    // RenderMessage has to change with it, or the call below passes wrong arguments without any
    // diagnostic.
    auto render = reinterpret_cast<RenderMessage>(dlsym(library.get(), "GetLastErrorMsg"));
    // Stops the test here, because the next step calls through the pointer.
    ASSERT_NE(render, nullptr);
    char text[32];
    char* buffer = text;
    // The text has 26 characters and needs 27 bytes with its terminator, so it fits into the 32
    // without a cut.
    EXPECT_EQ(render(-1, -1, -4, &buffer, sizeof text), 0);
    EXPECT_STREQ(text, "Invalid connection string.");
}

// Calls the exports through the header and the linker, without dlopen. The connection string is
// refused with -4, the code for "Invalid connection string.", so the test needs no database.
TEST(ExportNames, TheLinkedLibraryAnswers) {
    EXPECT_EQ(OpenDatabase("uid=nobody"), -4);
    EXPECT_EQ(DebugPrint("x"), 1);
}

}  // namespace
