#pragma once
// Texts and bytes handed to SQLite as a function's or a virtual table's result. SQLite reads a
// null pointer as Null, and an empty std::string_view may hold one: an empty value is given so
// that it stays an empty text or blob, never Null.

#include <sqlite3.h>

#include <string_view>

namespace jet {

inline void resultText(sqlite3_context* ctx, std::string_view text) {
    sqlite3_result_text64(ctx, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

inline void resultBytes(sqlite3_context* ctx, std::string_view bytes) {
    if (bytes.empty())
        sqlite3_result_zeroblob(ctx, 0);
    else
        sqlite3_result_blob64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

}  // namespace jet
