/*
 * Prepares the databases that tests route statements to, and clears away the tables made there.
 * RoutingSetUp makes an engine with its file and folder aliases; RoutingFixture takes one, its own
 * or a shared one, and copies its handles into members. Tables made through createTable are noted
 * in made_, and the destructor drops them while the fixture still holds its connections.
 */
#include "routing_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <fstream>

namespace zelk::test_support {

RoutingSetUp::RoutingSetUp()
    : engine(fixture.makeEngine()), liteFile(freshSqliteFile()), textFolder(tarnwick::testing::makeTempFolder("txt")) {
    // A folder alias is taken when its pattern names a file.
    std::ofstream(textFolder + "/regions.txt") << "code,region\r\n1,North\r\n2,South\r\n4,West\r\n";
    engine->AddDbAlias("lite", liteFile, "", "", "");
    engine->AddDbAlias("txt", textFolder + "/*.txt", "", "", "");
    liteServer = openSqliteFile(liteFile);
}

RoutingFixture::RoutingFixture() : RoutingFixture(nullptr) {}

RoutingFixture::RoutingFixture(std::shared_ptr<RoutingSetUp> shared) {
    useFreshNativeTempDir();
    setUp_ = shared ? std::move(shared) : std::make_shared<RoutingSetUp>();
    engine_ = setUp_->engine;
    liteFile_ = setUp_->liteFile;
    textFolder_ = setUp_->textFolder;
    liteServer_ = setUp_->liteServer;
    // A shared engine gets a new box for each test, so progressLines reads this test's own text
    // box.
    automation::Variant box(progress_);
    engine_->AttachProgressTextbox(box);
}

std::vector<std::string> RoutingFixture::progressLines() const { return automation::Split(progress_->text(), "\r\n"); }

// Drops run newest first, before the members go, so the plain pointers in made_ still reach
// connections the fixture holds. Each drop has its own catch: an exception leaving a destructor
// would end the program, and one failed drop must not keep the others from running.
RoutingFixture::~RoutingFixture() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        try {
            it->server->execute("drop table " + it->table, nullptr, ado::adExecuteNoRecords);
        } catch (...) {
        }
    }
}

void RoutingFixture::addServerAliases(const DataSource& pg, const DataSource& maria) {
    engine_->AddDbAlias("pg", "", pg.name, pg.user, pg.password);
    engine_->AddDbAlias("maria", "", maria.name, maria.user, maria.password);
    pgServer_ = openConnection(pg);
    mariaServer_ = openConnection(maria);
}

void RoutingFixture::createTable(ado::Connection& server, const std::string&, const std::string& name,
                                 const std::string& definition, const std::vector<std::string>& rows) {
    try {
        server.execute("drop table " + name, nullptr, ado::adExecuteNoRecords);
    } catch (...) {
    }
    std::vector<std::string> statements{"create table " + name + " (" + definition + ")"};
    // The row goes in as SQL text, so its strings must arrive quoted, as in "4, 'plain', 0,
    // '2000-01-01'".
    for (const auto& row : rows) statements.push_back("insert into " + name + " values (" + row + ")");
    runStatements(server, statements);
    made_.push_back({&server, name});
}

std::string RoutingFixture::fillSampleTable(ado::Connection& server, const std::string& alias) {
    const std::string& name = sampleName_;
    createTable(server, alias, name, "id integer primary key, name varchar(40), amount numeric(12,2), day date",
                {"1, 'K\xC3\xB6ln [x].y', 12.50, '2024-02-29'", "2, 'it''s: a colon', -3.25, '1999-12-31'",
                 "3, null, null, null", "4, 'plain', 0, '2000-01-01'"});
    return name;
}

Rows RoutingFixture::sourceRows(ado::Connection& server, const std::string& query) {
    auto result = server.execute(query);
    return rowTexts(*result);
}

}  // namespace zelk::test_support
