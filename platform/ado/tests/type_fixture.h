#pragma once
// A table of every fixture type for reading tests: kRows rows of integers, a decimal, a real
// number, a date, a timestamp, a non-ASCII text, a long text and long bytes, NULLs in every
// column on different rows, and long values (up to 70,000 bytes) beside short ones around
// the rows where blocks of 1000 meet.

#include "ado/connection.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <string>

namespace ado::testing {

inline constexpr int kFixtureRows = 2100;
inline constexpr int kFixtureColumns = 10;
inline constexpr const char* kFixtureQuery =
    "SELECT id, small, big, amount, ratio, day, stamp, name, note, data FROM fixture ORDER BY id";

// Makes the table "fixture" in the source's dialect.
void createFixture(Connection& connection, Source source);
// The value of a column in row i (from 1), as the fixture wrote it.
automation::Variant expectedValue(int i, int column);
// The value read is the one written, compared as the column's type compares (dates to the second).
::testing::AssertionResult sameValue(const automation::Variant& expected, const automation::Variant& actual,
                                     int column);

}  // namespace ado::testing
