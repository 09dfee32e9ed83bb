// Exports of the library frame: error messages, settings, the trace hook and two utilities.

#include <cstdint>

#include "connection_table.h"
#include "export_guard.h"
#include "settings.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// The driver message that code -5 renders for a connection, or one of its statements.
int32_t copySqlErrorText(int32_t conn, int32_t stmt, char* buffer, int16_t size) {
    // A failed open never got a slot, so -1 stands for the last open that failed.
    if (conn == -1) {
        copyBounded(buffer, connectionTable().lastOpenFailure(), size);
        return 0;
    }
    const DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return codeValue(ErrorCode::InvalidHandle);
    // A negative stmt asks for the connection's own message; zero and above names one of its
    // statements.
    if (stmt < 0) {
        copyBounded(buffer, connection->errorText(), size);
        return 0;
    }
    const QueryObject* statement = connection->findStatement(stmt);
    if (statement == nullptr) return codeValue(ErrorCode::InvalidHandle);
    copyBounded(buffer, statement->errorText(), size);
    return 0;
}

}  // namespace

extern "C" {

// Expects text to point to the caller's buffer pointer; the buffer is filled in place and the
// pointer itself is not changed.
int32_t GetLastErrorMsg(int32_t conn, int32_t stmt, int32_t code, char** text, int16_t size) {
    return guardExport([&]() -> int32_t {
        char* buffer = text ? *text : nullptr;
        // Emptied before any check, so a code that is no error, or one out of range, does not
        // leave an older message behind.
        copyBounded(buffer, "", size);
        if (code >= 0) return 0;
        if (code < kLowestErrorCode) return codeValue(ErrorCode::Internal);
        // Has to come before the general rendering, since this code's text comes from the driver
        // and depends on conn and stmt.
        if (code == codeValue(ErrorCode::SqlError)) return copySqlErrorText(conn, stmt, buffer, size);
        copyBounded(buffer, renderErrorText(code), size);
        return 0;
    });
}

// Returns 0 in all cases: an unknown name is ignored and a failure to store is not reported.
int32_t PassSetting(const char* name, const char* value) {
    guardExport([&] {
        if (const auto setting = settingNamed(textOrEmpty(name))) storeSetting(*setting, textOrEmpty(value));
        return 0;
    });
    return 0;
}

int32_t GetSetting(const char* name, char* buffer) {
    guardExport([&] {
        const auto setting = settingNamed(textOrEmpty(name));
        if (buffer == nullptr) return 0;
        buffer[0] = '\0';
        if (!setting) return 0;
        // The caller passes no size, so the room follows from the setting: its buffer must have
        // the size fixed for that name.
        const size_t room = *setting == SettingName::RootDir ? kRootDirBufferSize : kTempDirBufferSize;
        copyBounded(buffer, settingValue(*setting), static_cast<int64_t>(room));
        return 0;
    });
    return 0;
}

int32_t DebugPrint(const char* /*text*/) { return 1; }

// Folds the key into a single byte and applies it to the whole buffer in place. Key "AB" gives 1
// xor 2 = 3, so byte 0x10 becomes 0x13; a second call with the same key restores it.
int32_t Mimiz(uint8_t* buffer, int32_t length, const char* key) {
    if (buffer == nullptr || key == nullptr || length <= 0) return length;
    uint8_t mask = 0;
    for (const char* c = key; *c; ++c) mask ^= static_cast<uint8_t>(static_cast<uint8_t>(*c) - 64);
    for (int32_t i = 0; i < length; ++i) buffer[i] ^= mask;
    return length;
}

// Keeps the low 32 bits: in a 64-bit process 0x100000010 gives 16, and a set bit 31 makes the
// result negative.
int32_t PointerToLong(const void* pointer) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)));
}

}  // extern "C"
