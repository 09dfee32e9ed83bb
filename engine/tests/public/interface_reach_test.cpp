// Every method of ITarnwick is reachable through the factory's engine object: each one either
// answers or raises an engine error that names the method whose implementation is missing.
// When an implementation lands, its row moves from "not built" to a real test of its own.

#include "engine_home.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include "ado/recordset.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Call {
    const char* method;
    std::function<void(zelk::ITarnwick&)> run;
    const char* notBuilt = nullptr;  // the method the error names, or null when it answers
};

void expectRaised(std::int32_t code, const std::function<void()>& run) {
    try {
        run();
        ADD_FAILURE() << "answered without raising";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(code)) << error.description();
    }
}

// Inputs are passed as literals and temporaries: the interface takes them as const references.
constexpr const char* kQuery = "select 1 from [a].t";
constexpr const char* kName = "[a].t";

// The statement methods are built: a statement on the alias "a", which names neither a
// database nor a data source, is refused with engine message 36.
void expectRefusedAlias(const std::function<void()>& run) { expectRaised(36, run); }

std::vector<Call> everyMethod(const std::string& folder) {
    using automation::Variant;
    auto text = [](const char* value) { return std::make_shared<std::string>(value); };
    auto query = text("select 1 from [a].t");
    auto name = text("[a].t");
    auto rows = std::make_shared<std::shared_ptr<ado::Recordset>>(ado::Recordset::create());
    auto result = std::make_shared<std::shared_ptr<ado::Recordset>>(ado::Recordset::create());
    (*result)->fields().append("id", ado::adInteger);
    (*result)->open();
    const std::string saved = "[zelk_default_dbalias].reach_t";
    auto strings = std::make_shared<std::vector<std::string>>(1, "x > 0");
    auto number = std::make_shared<std::int32_t>(1);
    auto small = std::make_shared<std::int16_t>(1);
    auto variant = std::make_shared<Variant>();
    auto flag = std::make_shared<bool>(false);
    const std::string file = folder + "/reach.txt";
    return {
        {"AddDbAlias", [](auto& e) { e.AddDbAlias("a", ""); }},
        {"GetDbAlias", [](auto& e) { e.GetDbAlias("a"); }},
        {"GetAllDbAliases", [](auto& e) { e.GetAllDbAliases(); }},
        {"SaveDbAliases", [=](auto& e) { e.SaveDbAliases(folder + "/w.zelk", *flag); }},
        {"LoadDbAliases", [=](auto& e) { e.LoadDbAliases(folder + "/none.zelk"); }},
        {"CreateTableAs", [=](auto& e) { expectRefusedAlias([&] { e.CreateTableAs("[a].t2", *query); }); }},
        // The synchronisation is built: a definition without its column list is refused with
        // engine message 29, a task ClearData does not take before anything is read.
        {"TransferData",
         [=](auto& e) { expectRaised(29, [&] { e.TransferData("s", "t", *number, *number, *number, *number); }); }},
        {"RelocateData",
         [=](auto& e) { expectRaised(29, [&] { e.RelocateData("s", "t", *number, *number, *number); }); }},
        {"CompareData", [](auto& e) { expectRaised(29, [&] { e.CompareData("s", "t"); }); }},
        {"ClearData", [=](auto& e) { expectRaised(43, [&] { e.ClearData("s", "t", *number); }); }},
        {"SQLRead", [=](auto& e) { expectRefusedAlias([&] { e.SQLRead(kQuery); }); }},
        {"SQLReadTop", [=](auto& e) { expectRefusedAlias([&] { e.SQLReadTop(kQuery, *number); }); }},
        {"SQLWrite", [=](auto& e) { expectRefusedAlias([&] { e.SQLWrite(kQuery); }); }},
        {"SQLExecute", [=](auto& e) { expectRefusedAlias([&] { e.SQLExecute(kQuery); }); }},
        {"SQLReadBlob", [=](auto& e) { expectRefusedAlias([&] { e.SQLReadBlob(kQuery); }); }},
        {"SQLWriteBlob", [=](auto& e) { expectRefusedAlias([&] { e.SQLWriteBlob(kQuery); }); }},
        {"SQLExecuteBlob", [=](auto& e) { expectRefusedAlias([&] { e.SQLExecuteBlob(kQuery); }); }},
        {"BlobToFile", [=](auto& e) { expectRefusedAlias([&] { e.BlobToFile(kQuery, kName); }); }},
        {"FileToBlob", [=](auto& e) { expectRefusedAlias([&] { e.FileToBlob(kQuery, kName); }); }},
        {"PrepareQuery", [=](auto& e) { e.PrepareQuery(kQuery); }},
        {"SetQueryParameter", [=](auto& e) { e.SetQueryParameter(kName, *small, *small, *variant); }},
        {"ExecuteQuery", [=](auto& e) { EXPECT_EQ(e.ExecuteQuery(kName), nullptr); }},
        {"CloseQuery", [=](auto& e) { e.CloseQuery(kName); }},
        {"SaveRecordsetToFile", [=](auto& e) { EXPECT_TRUE(e.SaveRecordsetToFile(*result, file)); }},
        {"SaveRecordsetToTable", [=](auto& e) { EXPECT_TRUE(e.SaveRecordsetToTable(*result, saved, *name)); }},
        {"CheckUniqueness", [=](auto& e) { expectRefusedAlias([&] { e.CheckUniqueness("[a].t(id)", *rows); }); }},
        // A definition without its key list is refused before anything runs.
        {"CheckKeyMapping", [=](auto& e) { expectRaised(41, [&] { e.CheckKeyMapping(kName, *rows, kName); }); }},
        {"BeginTran", [](auto& e) { e.BeginTran(); }},
        {"CommitTran", [](auto& e) { e.CommitTran(); }},
        {"RollbackTran", [](auto& e) { e.RollbackTran(); }},
        {"ExcludeFromTran", [=](auto& e) { e.ExcludeFromTran(kName); }},
        // Alias a names no database: the read that would describe its tables is refused.
        {"GetTableColumns", [=](auto& e) { expectRefusedAlias([&] { e.GetTableColumns(kName); }); }},
        {"GetTablePrimaryKey", [=](auto& e) { EXPECT_EQ(e.GetTablePrimaryKey(kName), nullptr); }},
        {"HasTable", [](auto& e) { EXPECT_FALSE(e.HasTable("[zelk_default_dbalias].MSysObjects")); }},
        {"DropTable", [=](auto& e) { EXPECT_TRUE(e.DropTable(saved)); }},
        {"DeleteTable", [=](auto& e) { EXPECT_FALSE(e.DeleteTable(saved)); }},
        {"VariantToString",
         [](auto& e) {
             Variant value("text");
             EXPECT_EQ(e.VariantToString(value), "");
         }},
        {"SetDebug", [=](auto& e) { e.SetDebug(*flag); }},
        // The validations reach the alias's table from the application database, which knows no
        // source of that kind.
        {"Validate", [=](auto& e) { expectRaised(52, [&] { e.Validate(kName, kName, {"x > 0"}, *strings, *name); }); }},
        {"Validate2", [=](auto& e) { expectRaised(52, [&] { e.Validate2(kName, kName, {"x > 0"}, *name); }); }},
        {"OpenFile", [=](auto& e) { EXPECT_EQ(e.OpenFile(file, *flag), ""); }},
        {"WriteFile", [=](auto& e) { EXPECT_EQ(e.WriteFile(file, "line"), ""); }},
        {"WriteFile2", [](auto& e) { e.WriteFile2("line"); }},
        {"CloseFile", [=](auto& e) { EXPECT_EQ(e.CloseFile(file), ""); }},
        {"SaveStringToFile", [=](auto& e) { EXPECT_EQ(e.SaveStringToFile(file, "text", true), ""); }},
        {"AttachProgressTextbox", [=](auto& e) { e.AttachProgressTextbox(*variant); }},
        {"WriteProgressTextbox", [](auto& e) { e.WriteProgressTextbox("line"); }},
        {"DetachProgressTextBox", [](auto& e) { e.DetachProgressTextBox(); }},
        // Without a report engine the report is not made, and nothing is said.
        {"CreateCrystalReport", [=](auto& e) { e.CreateCrystalReport(*rows, folder + "/r.rpt"); }},
        {"CrystalAutoReportReady", [](auto& e) { EXPECT_FALSE(e.CrystalAutoReportReady()); }},
        {"OpenLogFile", [=](auto& e) { EXPECT_TRUE(e.OpenLogFile(folder + "/reach.log")); }},
        {"SetLogHead", [](auto& e) { EXPECT_TRUE(e.SetLogHead("head")); }},
        {"SetLogFields", [](auto& e) { EXPECT_TRUE(e.SetLogFields("id")); }},
        {"WriteLogFile", [](auto& e) { EXPECT_TRUE(e.WriteLogFile("line", true)); }},
        {"LogFileReady", [](auto& e) { EXPECT_TRUE(e.LogFileReady()); }},
        {"CloseLogFile", [](auto& e) { EXPECT_TRUE(e.CloseLogFile()); }},
        {"OpenOkRecordFile", [=](auto& e) { EXPECT_TRUE(e.OpenOkRecordFile(folder + "/ok.xml", "id")); }},
        {"CloseOkRecordFile", [](auto& e) { EXPECT_TRUE(e.CloseOkRecordFile()); }},
        {"OpenBadRecordFile", [=](auto& e) { EXPECT_TRUE(e.OpenBadRecordFile(folder + "/bad.xml", "id")); }},
        {"CloseBadRecordFile", [](auto& e) { EXPECT_TRUE(e.CloseBadRecordFile()); }},
        {"TestNewRoutine", [](auto& e) { e.TestNewRoutine(); }},
        {"DebugPrint", [](auto& e) { e.DebugPrint("trace"); }},
        {"SQLReadOne", [=](auto& e) { expectRefusedAlias([&] { e.SQLReadOne(kQuery); }); }},
        {"RemoveDbAlias", [](auto& e) { e.RemoveDbAlias("A"); }},
    };
}

TEST(EngineInterface, EveryMethodAnswersOrNamesWhatIsNotBuilt) {
    EngineHome home;
    auto engine = zelk::CreateTarnwick();
    const auto calls = everyMethod(home.folder());
    EXPECT_EQ(calls.size(), 64u);
    for (const Call& call : calls) {
        SCOPED_TRACE(call.method);
        if (!call.notBuilt) {
            EXPECT_NO_THROW(call.run(*engine));
            continue;
        }
        try {
            call.run(*engine);
            ADD_FAILURE() << "answered without raising";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), zelk::EngineErrorNumber(43));
            EXPECT_EQ(error.description(), std::string("The engine method ") + call.notBuilt + " is not built yet.");
        }
    }
}

}  // namespace
