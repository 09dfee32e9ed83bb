#pragma once
// The connection's statement work: preparing a statement into a slot, running a text once,
// and binding a caller's value array to one parameter of a prepared statement.

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

// The statement slot, or -1 when all are taken. Raises -5 (driver error) or -16 (the markers
// and the described parameters differ); nothing of the statement then remains.
int32_t prepareStatement(DbConnection& connection, const std::string& text);

// Rows affected (0 when the driver does not know); -1 when no statement can be made; -5 when
// the statement fails.
int32_t executeOnce(DbConnection& connection, const std::string& text) noexcept;

struct ParameterArray {
    int32_t number;             // parameter number, from 1
    std::string_view typeWord;  // "integer", "long", "double", "timestamp", "char", "bigint"
    void* values;               // the value array; for "char" the caller's pointer to it
    const int32_t* lengths;     // 32-bit lengths or indicators per row, or null
    int32_t arraySize;
    int32_t elementLength;  // bytes per element of a "char" array
};

// 0 bound; -1 for every failure (bad slot, no parameters, another array size, bad number,
// second binding, unknown word, driver error).
int32_t bindParameterArray(DbConnection& connection, int32_t stmt, const ParameterArray& array) noexcept;

}  // namespace vumo
