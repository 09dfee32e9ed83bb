#pragma once
// A database window on a desktop database with stored queries: one without parameters, one
// with a parameter, an UPDATE of three rows and a store row whose parameters give values back.

#include "window_fixture.h"

#include "core/catalogues/jet_db.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/results/data_grid.h"

#include "ado/connection.h"
#include "ado/query_definitions.h"
#include "ado/recordset.h"

namespace tarnwick::testing {

inline const std::vector<std::string> kShop{
    "CREATE TABLE stock (item TEXT, qty INTEGER)",
    "INSERT INTO stock VALUES ('tea', 3), ('cup', 1), ('pot', 5)",
};

// The store rows of queries whose parameters give values back (directions in ADO's numbers:
// 1 input, 2 output, 3 input/output, 4 return value; types: 3 Long, 5 Double).
inline constexpr const char* kEchoQuery =
    "('Echo', 'SELECT :whole AS whole, :part AS part, :only AS only', 0, "
    "'[{\"name\":\"whole\",\"type\":3,\"direction\":3},{\"name\":\"part\",\"type\":5,\"direction\":3},"
    "{\"name\":\"note\",\"type\":3,\"direction\":2},{\"name\":\"ret\",\"type\":3,\"direction\":4},"
    "{\"name\":\"only\",\"type\":3,\"direction\":1}]')";

class JetWindowFixture : public DatabaseWindowFixture {
protected:
    // The program's entries the window is opened with.
    virtual ProgramEntries programEntries() const = 0;

    void SetUp() override {
        DatabaseWindowFixture::SetUp();
        context->defaultInstance<FormMain>().setEntries(programEntries());
        const std::string path = makeSqliteFile("shop.db", kShop);
        JetDB writer;
        std::string msg;
        ASSERT_TRUE(writer.DbOpen(path, msg)) << msg;
        for (const auto& [name, sql] : std::vector<std::pair<std::string, std::string>>{
                 {"All stock", "SELECT item, qty FROM stock ORDER BY item"},
                 {"At least",
                  "PARAMETERS [minqty] Text; SELECT item FROM stock WHERE qty >= [minqty] OR "
                  "[minqty] = '' ORDER BY item"},
                 {"Restock", "UPDATE stock SET qty = qty + 1"},
             })
            ASSERT_TRUE(writer.AddQuery(name, sql, msg)) << name << ": " << msg;
        writer.database()->execute("INSERT INTO " + std::string(ado::kQueryStoreTable) + " VALUES " + kEchoQuery);
        ASSERT_TRUE(writer.DbClose(msg));
        engine->AddDbAlias("shop", path, "", "", "");
        openWindow("shop", false);
    }

    std::string panel(const char* key) const { return window->StatusPanel(key).text().toStdString(); }
    std::int64_t shownCount() const {
        auto rows = window->DataGridQuery().dataSource();
        return rows ? rows->recordCount() : -1;
    }

    std::int64_t qtyOf(const std::string& item) {
        std::string msg;
        auto rows = window->Jdb()->SQLRead("SELECT qty FROM stock WHERE item = '" + item + "'", msg);
        return rows ? rows->valueAt(1, 0).toInt64() : -1;
    }
};

}  // namespace tarnwick::testing
