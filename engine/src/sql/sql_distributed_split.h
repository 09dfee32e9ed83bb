#pragma once
// Rewriting a distributed SELECT ... INTO, INSERT ... SELECT or UPDATE into a read statement
// and a write statement with "?" parameters, so that the rows read on one side can be written
// on the other.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The values part of a parameterised INSERT: the marker " values()", which the writer
// replaces by one "?" per column of the read statement.
std::string MakeValuesPlaceholders(std::string_view selectStatement);

// "select L into T from R" gives select "select L from R", insert
// "insert into T  values()" and table T.
void SplitSelectInto(std::string_view statement, std::string& select, std::string& insert, std::string& table);

// "insert into T select ..." gives the select, "insert into T values()" and T; outputs stay
// unchanged when there is no select.
void SplitInsertSelect(std::string_view statement, std::string& select, std::string& insert, std::string& table);

// "update [a].t x, [b].u y set x.c = y.v where x.k = y.k" gives the read statement
// "select y.v, x.k from [a].t x, [b].u y where x.k = y.k", the update
// "update [a].t set c=? where k=?" and the table part "[a].t x". Raises engine message 48
// when a set column has no "alias." prefix, 43 "only one table can be updated" when the
// prefixes differ and 46 when there is no where clause. keys, when given, takes the key columns
// whose conditions end the update ("k").
void SplitDistributedUpdate(std::string_view statement, std::string& select, std::string& update, std::string& table,
                            std::vector<std::string>* keys = nullptr);

// The FROM text ("[a].t x") of a distributed "delete from [a].t x where ...". Raises engine
// message 53 when the statement has no FROM and WHERE or its FROM is no alias-qualified table.
std::string DistributedDeleteTarget(std::string_view statement);

// A distributed DELETE as rows of keys and a DELETE by key, for a target that takes no
// external references: "delete from [a].t x where exists (select 1 from [b].u y where
// y.k = x.k)" gives the read statement "select k from [a].t x where exists (...)" and the
// delete "delete from t where k=?". The keys are the names that follow the correlation name
// (the table name when there is none) and a dot after EXISTS. Raises engine message 53 when
// the statement has no EXISTS or no key.
void SplitDistributedDelete(std::string_view statement, std::string& select, std::string& remove);

}  // namespace zelk
