#include "jet/statement_resolver.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "automation/vb_text.h"
#include "external_reference.h"
#include "jet/error.h"
#include "jet/jet_forms.h"
#include "source_registry.h"
#include "sql_scanner.h"
#include "text_table_creation.h"

namespace jet {
namespace {

using sql::Token;
using sql::TokenKind;

struct NamePart {
    std::string name;  // without brackets or quotes
    bool quoted = false;
};

struct SourceUse {
    ExternalSource source;
    std::string schema;
    // vtable name by the table's full name (lower-cased), in order of first use
    std::vector<std::pair<std::string, std::vector<NamePart>>> tables;
    std::map<std::string, std::string> tableNames;
};

// The target of SELECT ... INTO a new file: a table of a text folder or a sheet of a workbook.
struct NewTarget {
    SourceKind kind;
    std::string schema;
    std::string database;  // the folder or the workbook
    std::string table;     // as written ("#" for the dot of a text file's name)
};

struct Occurrence {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
};

std::string nextSchemaName() {
    static std::atomic<unsigned> counter{0};
    return "jet_src" + std::to_string(++counter);
}

bool isNameToken(const Token& token) {
    return token.kind == TokenKind::Word || token.kind == TokenKind::Bracket || token.kind == TokenKind::QuotedName;
}

class ReferenceCollector {
public:
    explicit ReferenceCollector(std::string_view statement) : text_(statement), tokens_(sql::tokenize(statement)) {}

    // The statement with every reference replaced; fills the sources to set up.
    std::string rewrite() {
        const std::size_t first = sql::nextSignificant(tokens_, static_cast<std::size_t>(-1));
        isSelect_ = first < tokens_.size() && sql::isWord(text_, tokens_[first], "select");
        return replaced(collectReferences());
    }

    std::vector<SourceUse>& sources() { return sources_; }
    const std::optional<NewTarget>& newTarget() const { return newTarget_; }

private:
    std::vector<Occurrence> collectReferences() {
        std::vector<Occurrence> occurrences;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (!isReference(i)) continue;
            occurrences.push_back(collect(i));
        }
        return occurrences;
    }

    // The statement with each occurrence's text replaced by its replacement.
    std::string replaced(const std::vector<Occurrence>& occurrences) const {
        std::string out;
        std::size_t at = 0;
        for (const Occurrence& o : occurrences) {
            out.append(text_.substr(at, o.begin - at));
            out += o.replacement;
            at = o.end;
        }
        out.append(text_.substr(at));
        return out;
    }

    bool isReference(std::size_t i) const {
        const Token& token = tokens_[i];
        return token.kind == TokenKind::Bracket && sql::textOf(text_, token).find(';') != std::string_view::npos &&
               i + 1 < tokens_.size() && sql::isPunct(text_, tokens_[i + 1], '.');
    }

    // Reads the reference at token i and the table name after it; i ends on its last token.
    Occurrence collect(std::size_t& i) {
        const Token& bracket = tokens_[i];
        const std::string_view content = text_.substr(bracket.begin + 1, bracket.size() - 2);
        ExternalSource source = parseExternalSource(content);
        const bool createsFile = createsFileAt(i, source);
        if (!createsFile) refuseAsTarget(i, source);
        std::size_t last = i + 1;  // the "."
        const std::vector<NamePart> parts = readTableName(source, last);
        if (parts.empty()) throw Error("an external reference to " + source.description() + " names no table");
        SourceUse& use = useOf(std::move(source));
        Occurrence occurrence{bracket.begin, tokens_[last].end, replacementFor(use, parts, last, createsFile)};
        i = last;
        return occurrence;
    }

    // SELECT ... INTO a delimited text file or a sheet of a workbook makes that file.
    bool createsFileAt(std::size_t i, const ExternalSource& source) const {
        return isSelectIntoTarget(i) &&
               ((source.kind == SourceKind::Text && !source.fixedWidth) || source.kind == SourceKind::Excel);
    }

    // The parts of the table name after the token last (the reference's "."): one, or for an
    // ODBC source as many as are joined by "."; last ends on the name's last token.
    std::vector<NamePart> readTableName(const ExternalSource& source, std::size_t& last) const {
        std::vector<NamePart> parts;
        for (;;) {
            const std::size_t name = sql::nextSignificant(tokens_, last);
            if (name >= tokens_.size() || !isNameToken(tokens_[name])) break;
            const std::string_view written = sql::textOf(text_, tokens_[name]);
            parts.push_back({sql::unquoteName(written), tokens_[name].kind != TokenKind::Word});
            last = name;
            const bool more = source.kind == SourceKind::Odbc && last + 2 < tokens_.size() &&
                              sql::isPunct(text_, tokens_[last + 1], '.') && isNameToken(tokens_[last + 2]);
            if (!more) break;
            ++last;
        }
        return parts;
    }

    // What the reference and the table name ending at token last become: the attached
    // database's table, the new file's table, or the source's table under its own name.
    std::string replacementFor(SourceUse& use, const std::vector<NamePart>& parts, std::size_t last, bool createsFile) {
        if (use.source.kind == SourceKind::JetDatabase)
            return use.schema + "." + std::string(sql::textOf(text_, tokens_[last]));
        if (createsFile) {
            newTarget_ = NewTarget{use.source.kind, use.schema, use.source.database, parts.back().name};
            return use.schema + "." + sql::quoteIdentifier(parts.back().name);
        }
        return use.schema + "." + sql::quoteIdentifier(tableNameIn(use, parts));
    }

    bool isSelectIntoTarget(std::size_t i) const {
        const std::size_t before = sql::previousSignificant(tokens_, i);
        return isSelect_ && before < tokens_.size() && sql::isWord(text_, tokens_[before], "into");
    }

    // Tables of HTML, Excel and ODBC sources are read (and appended to) here, not created;
    // a text file or a sheet of a new workbook is created only by SELECT ... INTO.
    void refuseAsTarget(std::size_t i, const ExternalSource& source) const {
        if (source.kind == SourceKind::JetDatabase) return;
        const std::size_t before = sql::previousSignificant(tokens_, i);
        if (before >= tokens_.size()) return;
        if (isSelectIntoTarget(i) || sql::isWord(text_, tokens_[before], "table"))
            throw Error(
                "a table of " + source.description() +
                " cannot be created or dropped by a statement here; only reading and appending rows are supported");
    }

    SourceUse& useOf(ExternalSource source) {
        const std::string identity = source.identity();
        for (SourceUse& use : sources_)
            if (use.source.identity() == identity) return use;
        sources_.push_back({std::move(source), nextSchemaName(), {}, {}});
        return sources_.back();
    }

    // The name of the source's table in its schema: the last part of its name, with "_2",
    // "_3" ... after it where another table of the source took that name already.
    static std::string tableNameIn(SourceUse& use, const std::vector<NamePart>& parts) {
        std::string full;
        for (const NamePart& p : parts) full += (full.empty() ? "" : ".") + automation::LCase(p.name);
        if (auto it = use.tableNames.find(full); it != use.tableNames.end()) return it->second;
        std::string name = parts.back().name;
        for (int n = 2; isTaken(use, name); ++n) name = parts.back().name + "_" + std::to_string(n);
        use.tableNames.emplace(full, name);
        use.tables.emplace_back(name, parts);
        return name;
    }

    static bool isTaken(const SourceUse& use, const std::string& name) {
        return std::any_of(use.tableNames.begin(), use.tableNames.end(),
                           [&](const auto& entry) { return automation::equalsNoCase(entry.second, name); });
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::vector<SourceUse> sources_;
    bool isSelect_ = false;
    std::optional<NewTarget> newTarget_;
};

std::string moduleArguments(const SourceUse& use, const std::vector<NamePart>& parts, int odbcHandle) {
    const ExternalSource& s = use.source;
    switch (s.kind) {
    case SourceKind::Odbc: {
        std::string args = "source=" + std::to_string(odbcHandle);
        for (const NamePart& p : parts)
            args += std::string(p.quoted ? ", qpart=" : ", part=") + sql::quoteLiteral(p.name);
        return "jet_odbc(" + args + ")";
    }
    case SourceKind::Text:
        return "jet_text(folder=" + sql::quoteLiteral(s.database) + ", file=" + sql::quoteLiteral(parts.back().name) +
               (s.fixedWidth ? ", fixed=1)" : ")");
    case SourceKind::Html:
        return "jet_html(file=" + sql::quoteLiteral(s.database) + ", table=" + sql::quoteLiteral(parts.back().name) +
               ")";
    case SourceKind::Excel:
        return "jet_excel(file=" + sql::quoteLiteral(s.database) + ", sheet=" + sql::quoteLiteral(parts.back().name) +
               ")";
    case SourceKind::Dbase:
        return "jet_dbase(folder=" + sql::quoteLiteral(s.database) + ", table=" + sql::quoteLiteral(parts.back().name) +
               ")";
    case SourceKind::JetDatabase: break;
    }
    return {};
}

class SetUp {
public:
    explicit SetUp(SetupRunner runner) : runner_(std::move(runner)) {}

    // Attaches the source's schema: the desktop database's file, or an empty one holding a
    // table for each table of the source the statement names.
    void attach(const SourceUse& use) {
        const ExternalSource& s = use.source;
        run("ATTACH DATABASE " + sql::quoteLiteral(attachedFile(s)) + " AS " + use.schema, s);
        schemas_.push_back(use.schema);
        if (s.kind != SourceKind::JetDatabase) createSourceTables(use);
    }

    // Makes the target of SELECT ... INTO a file and its table; the statement becomes an
    // INSERT ... SELECT into it. A text file made here is removed again when a later step
    // fails; a workbook is written only when the statement commits.
    std::string createTarget(sqlite3* db, const NewTarget& target, const std::string& statement) {
        const std::string table = target.schema + "." + sql::quoteIdentifier(target.table);
        const std::string prefix = "CREATE TABLE " + table + " AS ";
        if (statement.compare(0, prefix.size(), prefix) != 0) throw Error("SELECT ... INTO a file could not be read");
        const std::string select = statement.substr(prefix.size());
        const auto columns = describeColumns(db, select);
        const ExternalSource source{target.kind, target.database, false, {}};
        run("CREATE VIRTUAL TABLE " + table + " USING " +
                (target.kind == SourceKind::Text ? newTextFile(target, columns) : newSheet(target, columns)),
            source);
        return "INSERT INTO " + table + " " + select;
    }

    ReferenceGuard finish() {
        createdFile_.clear();
        return ReferenceGuard(runner_, std::exchange(schemas_, {}), std::exchange(handles_, {}));
    }

    ~SetUp() {
        ReferenceGuard undo(runner_, std::move(schemas_), std::move(handles_));
        std::error_code ec;
        if (!createdFile_.empty()) std::filesystem::remove(createdFile_, ec);
    }

private:
    static std::string attachedFile(const ExternalSource& s) {
        if (s.kind != SourceKind::JetDatabase) return ":memory:";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(s.database, ec))
            throw Error("the database file " + s.database + " does not exist");
        return s.database;
    }

    // The virtual tables that read the source's tables (an ODBC source through a handle of
    // the source registry, given back when the statement is done).
    void createSourceTables(const SourceUse& use) {
        int handle = 0;
        if (use.source.kind == SourceKind::Odbc) {
            handle = SourceRegistry::add(use.source.connectString);
            handles_.push_back(handle);
        }
        for (const auto& [name, parts] : use.tables)
            run("CREATE VIRTUAL TABLE " + use.schema + "." + sql::quoteIdentifier(name) + " USING " +
                    moduleArguments(use, parts, handle),
                use.source);
    }

    void run(const std::string& sql, const ExternalSource& source) {
        try {
            runner_(sql);
        } catch (const std::exception& e) {
            // A table module names its source and says what failed there (a server that
            // answered with an error was reached): its message stands as it is.
            if (source.namedIn(e.what())) throw Error(e.what());
            throw Error("cannot reach " + source.description() + ": " + e.what());
        }
    }

    std::string newTextFile(const NewTarget& target, const std::vector<NewTextColumn>& columns) {
        std::string fileName = target.table;
        std::replace(fileName.begin(), fileName.end(), '#', '.');
        createDelimitedTextFile(target.database, fileName, columns);
        createdFile_ = std::filesystem::path(target.database) / fileName;
        return "jet_text(folder=" + sql::quoteLiteral(target.database) + ", file=" + sql::quoteLiteral(fileName) + ")";
    }

    static std::string newSheet(const NewTarget& target, const std::vector<NewTextColumn>& columns) {
        // A workbook that exists gains the sheet when the statement commits.
        std::string sheet = target.table;
        if (!sheet.empty() && sheet.back() == '$') sheet.pop_back();
        std::string args =
            "jet_excel_new(file=" + sql::quoteLiteral(target.database) + ", sheet=" + sql::quoteLiteral(sheet);
        for (const NewTextColumn& c : columns)
            args += ", column=" + sql::quoteLiteral(c.name) + ", type=" + sql::quoteLiteral(c.declaredType);
        return args + ")";
    }

    static std::vector<NewTextColumn> describeColumns(sqlite3* db, const std::string& select) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw Error(std::string("SELECT ... INTO a file: ") + sqlite3_errmsg(db));
        std::vector<NewTextColumn> columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const char* type = sqlite3_column_decltype(stmt, i);
            columns.push_back({sqlite3_column_name(stmt, i), type ? type : ""});
        }
        sqlite3_finalize(stmt);
        return columns;
    }

    SetupRunner runner_;
    std::vector<std::string> schemas_;
    std::vector<int> handles_;
    std::filesystem::path createdFile_;
};

}  // namespace

ReferenceGuard::ReferenceGuard(SetupRunner runner, std::vector<std::string> schemas, std::vector<int> sources)
    : runner_(std::move(runner)), schemas_(std::move(schemas)), sources_(std::move(sources)) {}

ReferenceGuard::ReferenceGuard(ReferenceGuard&& other) noexcept
    : runner_(std::move(other.runner_)),
      schemas_(std::exchange(other.schemas_, {})),
      sources_(std::exchange(other.sources_, {})) {}

ReferenceGuard& ReferenceGuard::operator=(ReferenceGuard&& other) noexcept {
    if (this != &other) {
        tearDown(false);
        runner_ = std::move(other.runner_);
        schemas_ = std::exchange(other.schemas_, {});
        sources_ = std::exchange(other.sources_, {});
    }
    return *this;
}

ReferenceGuard::~ReferenceGuard() { tearDown(false); }

void ReferenceGuard::release() { tearDown(true); }

void ReferenceGuard::tearDown(bool throwOnFailure) {
    std::string failure;
    for (auto it = schemas_.rbegin(); it != schemas_.rend(); ++it) {
        try {
            runner_("DETACH DATABASE " + *it);
        } catch (const std::exception& e) {
            if (failure.empty()) failure = "cannot detach " + *it + ": " + e.what();
        }
    }
    schemas_.clear();
    for (int handle : sources_) SourceRegistry::remove(handle);
    sources_.clear();
    if (throwOnFailure && !failure.empty()) throw Error(failure);
}

namespace {

// db is the connection of the statement when it is known (SELECT ... INTO a file needs
// it to learn the columns of its SELECT).
ResolvedStatement resolve(SetupRunner runner, std::string_view statement, sqlite3* db) {
    ReferenceCollector collector(statement);
    std::string rewritten = rewriteJetForms(collector.rewrite());
    // A schema read inside a transaction stays locked until it ends, so it could not be
    // detached after the statement.
    if (db && !collector.sources().empty() && sqlite3_get_autocommit(db) == 0)
        throw Error("external databases cannot be reached inside a transaction of the desktop database");
    SetUp setUp(std::move(runner));
    for (const SourceUse& use : collector.sources()) setUp.attach(use);
    if (const auto& target = collector.newTarget()) {
        if (!db)
            throw Error("SELECT ... INTO a text file or a workbook runs on the desktop database's own connection only");
        rewritten = setUp.createTarget(db, *target, rewritten);
    }
    return {std::move(rewritten), setUp.finish()};
}

}  // namespace

ResolvedStatement resolveStatement(SetupRunner runner, std::string_view statement) {
    return resolve(std::move(runner), statement, nullptr);
}

ResolvedStatement resolveStatement(sqlite3* db, SetupRunner runner, std::string_view statement) {
    return resolve(std::move(runner), statement, db);
}

ResolvedStatement resolveStatement(sqlite3* db, std::string_view statement) {
    return resolve(
        [db](const std::string& sql) {
            char* message = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
                const std::string text = message ? message : sqlite3_errmsg(db);
                sqlite3_free(message);
                throw Error(text);
            }
        },
        statement, db);
}

}  // namespace jet
