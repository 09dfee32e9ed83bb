#pragma once
/*
 * libvumo: the native data-transfer library of Tarnwick.
 *
 * Flat C exports over ODBC. Every export returns a 32-bit signed integer: 0 or more is
 * success, a negative value is an error code from -1 to -35, whose text GetLastErrorMsg
 * renders. Texts are zero-terminated UTF-8. A text buffer is owned by the caller; exports
 * that take its size never write more than that many bytes, and always terminate it.
 *
 * Connections live in 50 slots (a channel handle 0 to 49, from OpenDatabase); statements in
 * 50 slots per connection (a command handle 0 to 49, from MakeSQL). A handle outside 0 to 49
 * or naming an empty slot gives -1.
 *
 * All exports are called from one thread, one at a time.
 */

#include <stdint.h>

#if defined(__GNUC__)
#define VUMO_EXPORT __attribute__((visibility("default")))
#else
#define VUMO_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Frame, errors and settings ---- */

/*
 * Renders an error code as its message into *text (size bytes, at least 1 to get a text).
 * Code -5 gives the driver's message of connection conn (stmt negative) or of its statement
 * stmt; conn -1 with code -5 gives the driver's message of the last OpenDatabase that failed.
 * Result 0, -1 for code -5 with a bad conn or stmt, -15 for a code below -35.
 */
VUMO_EXPORT int32_t GetLastErrorMsg(int32_t conn, int32_t stmt, int32_t code, char** text, int16_t size);

/* Stores "RootDir" (at most 599 characters) or "TempDir" (at most 99); names without regard to
 * case. Longer values and other names are ignored. Result 0. */
VUMO_EXPORT int32_t PassSetting(const char* name, const char* value);

/* Copies a setting into buffer, which holds 600 bytes for "RootDir" and 100 for "TempDir";
 * any other name leaves it empty. Result 0. */
VUMO_EXPORT int32_t GetSetting(const char* name, char* buffer);

/* Trace hook: writes nothing. Result 1. */
VUMO_EXPORT int32_t DebugPrint(const char* text);

/* Scrambles the first length bytes of buffer in place with key; applying it twice restores
 * them. Result: length. */
VUMO_EXPORT int32_t Mimiz(uint8_t* buffer, int32_t length, const char* key);

/* The low 32 bits of the address (addresses are 64-bit here: the value names no address). */
VUMO_EXPORT int32_t PointerToLong(const void* pointer);

/* ---- Connections ---- */

/*
 * Opens a connection. The text is either a database file (a path holding ".mdb" or ".MDB", or
 * ending in ".db", ".sqlite" or ".sqlite3" in any case: a SQLite file, which must exist) or
 * "dsn=NAME;uid=USER;pwd=PASSWORD" (parts separated by ";" or blanks, keys without regard to
 * case, "usr" for "uid"). Result: channel handle 0 to 49; -2 all slots taken; -4 not a usable
 * connection string; -5 the driver refused.
 */
VUMO_EXPORT int32_t OpenDatabase(const char* connection);

/* Result 0 closed; -1 bad handle; -5 the driver refused (the connection stays open). */
VUMO_EXPORT int32_t CloseDatabase(int32_t conn);

VUMO_EXPORT int32_t BeginTrans(int32_t conn);    /* autocommit off */
VUMO_EXPORT int32_t CommitTrans(int32_t conn);   /* commit, autocommit on */
VUMO_EXPORT int32_t RollbackTrans(int32_t conn); /* roll back, autocommit on */

/* Driver property by name ("DBMS_NAME", "DRIVER_NAME", "OWNER_USAGE", ...): 1 known name,
 * 0 unknown name (buffer empty), or an error code. */
VUMO_EXPORT int32_t GetDbProperty(int32_t conn, const char* name, char* buffer, int32_t size);

/* The driver's keyword list, cut to the buffer; result its whole length, or an error code. */
VUMO_EXPORT int32_t GetDbKeywords(int32_t conn, char* buffer, int32_t size);

/* Lines "NAME:value\n" about the driver, as many as fit whole. Result 1, or -1 bad handle. */
VUMO_EXPORT int32_t DbInfor(int32_t conn, char* buffer, int32_t size);

/* Counts the table's rows every 10 ms until it holds exactly rows rows (0) or timeoutMs has
 * passed (-1). */
VUMO_EXPORT int32_t WaitForTableReady(int32_t conn, const char* table, int32_t rows, int32_t timeoutMs);

/* ---- Text files ---- */

/*
 * Text files kept open between calls in 20 slots, known by their paths (found again without
 * regard to letter case). Failures record the path as the error's argument, so that
 * GetLastErrorMsg renders e.g. "Cannot open file /path".
 */

/* Opens the file in a free slot, emptied first when overwrite is non-zero, else appended to.
 * Result 0; -35 all slots taken; -29 the file cannot be opened. */
VUMO_EXPORT int32_t OpenFile2(const char* path, int32_t overwrite);

/* Writes text and CR LF to the open file. Result 0; -32 not opened; -31 write error. */
VUMO_EXPORT int32_t WriteFile2(const char* path, const char* text);

/* Closes the file and frees its slot. Result 0; -32 not opened; -33 the close failed. */
VUMO_EXPORT int32_t CloseFile2(const char* path);

/* Writes text as it is, no line end added; mode 1 empties the file first, any other mode
 * appends. Result 0; -29 cannot open; -31 write error; -33 the close failed. */
VUMO_EXPORT int32_t StringToFile(const char* path, const char* text, int32_t mode);

/* ---- HTML tables ---- */

/*
 * Lists the tables of an HTML file, joined by ",": each table's caption or, without one, the
 * last text of its first row. out holds at least 500 bytes; a name that would not fit whole
 * is left out. Result 0; -29 cannot open; -30 read error; -34 an unbalanced "<" or ">" (out
 * then holds the names found before it). Entities, comments and attributes are not parsed.
 */
VUMO_EXPORT int32_t GetTablesFromHTML(const char* path, char* out);

/* ---- OLE bitmaps and image files ---- */

/*
 * A wrapped bitmap is a Paintbrush bitmap behind a 78-byte OLE header whose text holds
 * "Bitmap Image", "Paint.Picture" and "PBrush" (bytes outside 0x20..0x7E read as ".").
 * Messages go into a 256-byte buffer and are written only on failure.
 */

/* 1 when the first 78 bytes (the caller hands at least 78) are such a header, else 0. */
VUMO_EXPORT int32_t IsOleBmp(const uint8_t* bytes);

/* Writes count bytes to the file (emptied first), without the header when they are a wrapped
 * bitmap. 1 written; 0 failed, with a message. */
VUMO_EXPORT int32_t SaveBytesAsImage(const uint8_t* bytes, int32_t count, const char* path, char* message);

/* Rewrites a wrapped-bitmap file without its header (through the twin file path + "2").
 * 1 done; 0 nothing to do (empty file, not wrapped); -1 failed, with a message, the file
 * unchanged. */
VUMO_EXPORT int32_t OleBmpToBmp(const char* path, char* message);

/* ---- Crystal report ---- */

/* Builds a report file from a recordset through the Crystal library "p2smon.dll", when it is
 * installed. 0 created; -1 the library is not there; -2 it lacks the entry; -3 the entry
 * failed. These results are not error codes. */
VUMO_EXPORT int32_t CreateCrystalRptFromRst(void* recordset, const char* reportFile, const char* fieldFile,
                                            int32_t overwrite, int32_t designer);

/* 1 when the Crystal library was loaded, else 0 (always 0 where Crystal does not exist). */
VUMO_EXPORT int32_t CrystalAutoReportReady(void);

#ifdef __cplusplus
}
#endif
