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
 * Exports may be called from several threads. An export works on a connection only while it
 * holds that connection (a transfer holds all of its connections), so calls on one connection
 * take turns; the transfers, the log, the record files and the progress callbacks are shared
 * by the process, so transfers take turns too. A progress callback or stop check must not call
 * an export on a connection that another thread may be using.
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
 * case. Longer values and other names are ignored. Result 0. "TempDir" is the folder of the
 * result schema files and must end with "/": the file names are appended to it as it stands. */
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
 * Opens a connection. The text is either "dsn=NAME;uid=USER;pwd=PASSWORD" (parts separated by
 * ";" or blanks, keys without regard to case, "usr" for "uid") or, when it is not made of such
 * parts, a database file (a path holding ".mdb" or ".MDB", or ending in ".db", ".sqlite" or
 * ".sqlite3" in any case: a SQLite database, which must exist). Result: channel handle 0 to 49;
 * -2 all slots taken; -4 not a usable connection string; -5 the driver refused, or the file is
 * missing or no database (GetLastErrorMsg(-1, -1, -5) names the file and the reason).
 */
VUMO_EXPORT int32_t OpenDatabase(const char* connection);

/* Result 0 closed; -1 bad handle; -5 the driver refused (the connection stays open). */
VUMO_EXPORT int32_t CloseDatabase(int32_t conn);

VUMO_EXPORT int32_t BeginTrans(int32_t conn);    /* autocommit off */
VUMO_EXPORT int32_t CommitTrans(int32_t conn);   /* commit, autocommit on */
VUMO_EXPORT int32_t RollbackTrans(int32_t conn); /* roll back, autocommit on */

/* Driver property by name ("DBMS_NAME", "DRIVER_NAME", "OWNER_USAGE", ...): 1 known name,
 * 0 unknown name (buffer empty), or an error code. "BACKSLASH_ESCAPES" is "Y" when the session
 * reads a backslash in a quoted text as an escape (MariaDB and MySQL by default), else "N".
 * "CONNECTION_LOST" is "Y" when the connection's session on the server is gone (a call failed
 * on the lost connection, or the driver says so now), else "N"; its owner closes it and opens it
 * again (CloseDatabase gives the slot of a lost connection back even when the driver refuses).
 * The driver is asked (a round trip to the server on psqlODBC and MariaDB's driver) only when a
 * call on the connection failed since it was last asked. "CONNECTION_LOST_ASKED" answers the
 * same, the driver asked in any case: its owner asks it before each use, so that a session
 * that ended since the last call is found without running anything.
 * "COMMIT_UNKNOWN" is "Y" when the session was lost while the last commit of the connection's
 * writes was under way (its own, or a COPY that a transfer into it sent by a second session):
 * the server may have kept those rows or not, and the count of a failed transfer leaves them
 * out; else "N" (also for a commit never sent, the session found gone before it). Each transfer into the connection
 * starts it anew. */
VUMO_EXPORT int32_t GetDbProperty(int32_t conn, const char* name, char* buffer, int32_t size);

/* The driver's keyword list, cut to the buffer; result its whole length, or an error code. */
VUMO_EXPORT int32_t GetDbKeywords(int32_t conn, char* buffer, int32_t size);

/* Lines "NAME:value\n" about the driver, as many as fit whole. Result 1, or -1 bad handle. */
VUMO_EXPORT int32_t DbInfor(int32_t conn, char* buffer, int32_t size);

/* Counts the table's rows every 10 ms until it holds exactly rows rows (0) or timeoutMs has
 * passed (-1). */
VUMO_EXPORT int32_t WaitForTableReady(int32_t conn, const char* table, int32_t rows, int32_t timeoutMs);

/* ---- Statements and results ---- */

/* 1 when the driver fetches rows by column arrays, 0 when not; -1 bad handle. */
VUMO_EXPORT int32_t IsFastReadOk(int32_t conn);
/* 1 when the driver binds parameters by column arrays, 0 when not; -1 bad handle. */
VUMO_EXPORT int32_t IsFastWriteOk(int32_t conn);

/*
 * Prepares a statement ("?" markers outside quotes are parameters). A text without markers that
 * names SQLTables, SQLPrimaryKeys or SQLForeignKeys runs that catalogue function when executed:
 * "SQLTables(VIEW)", "SQLPrimaryKeys(table)", "SQLForeignKeys(table)".
 * Result: command handle 0 to 49; -1 all statement slots taken; -5 driver error; -16 the markers
 * and the parameters the driver describes differ.
 */
VUMO_EXPORT int32_t MakeSQL(int32_t conn, const char* statement);

/*
 * Binds a caller's array of values to one parameter (number from 1). typeWord: "integer" (int16_t),
 * "long" (int32_t), "double", "timestamp" (SQL_TIMESTAMP_STRUCT), "bigint" (int64_t) or "char"
 * (elementLength bytes per row; values then points to the caller's pointer to the array).
 * lengths: per row -1 NULL, -3 zero-terminated, else a byte length (null: all zero-terminated
 * or fixed). The arrays must stay valid until the statement is freed; their contents are read
 * at each Execute. The first binding fixes the array size. Result 0, or -1 for any failure.
 */
VUMO_EXPORT int32_t BindParamArray(int32_t conn, int32_t stmt, int32_t parameter, const char* typeWord, void* values,
                                   int32_t* lengths, int32_t arraySize, int32_t elementLength);

/* Executes a prepared statement for rows rows of its arrays (-1: all). Result rows affected, or
 * -1, -5, -11 (bad rows), -13 (not all parameters bound), -14 (more rows than bound), -28 (no data). */
VUMO_EXPORT int32_t Execute(int32_t conn, int32_t stmt, int32_t rows);

/* Runs a statement once. Result rows affected (0 when unknown), or -1, -5. */
VUMO_EXPORT int32_t ExecuteDirect(int32_t conn, const char* statement);

/* Frees a statement slot. Result 0 or -1. */
VUMO_EXPORT int32_t FreeSQL(int32_t conn, int32_t stmt);

/* The failed rows of the last array execution: their indexes go into indexes (at most *capacity
 * of them). Result the number of failed rows, -1 bad conn, -15 no such statement or no arrays. */
VUMO_EXPORT int32_t GetActionStatus(int32_t conn, int32_t stmt, int16_t* indexes, int32_t* capacity);

/* Number of columns of the current result, or -1, -5. */
VUMO_EXPORT int32_t HasResult(int32_t conn, int32_t stmt);

/* Room of the path buffer of NextResult, terminator included. */
#define VUMO_RESULT_PATH_SIZE 100

/*
 * Moves to the next result of the last execution; call it before the first NextRecord of each
 * result (NextRecord reads the rows of the result NextResult moved to). path
 * (VUMO_RESULT_PATH_SIZE bytes) receives the result's schema file "<TempDir>VUMO_cc_ss_rr.XML",
 * written for a result with columns.
 * Result 0 no further result; 1 a result (path empty for a row count, then *rows holds it);
 * 10 a result with long columns and no rows; 11 a result with long columns and rows (not read
 * here); -1, -5, -12, -17 (file not created, or its name longer than the path buffer).
 */
VUMO_EXPORT int32_t NextResult(int32_t conn, int32_t stmt, char* path, int32_t* rows);

/* Fetches the next row of the current result (after NextResult): 1 a row, 0 no more rows, or
 * -1, -5. */
VUMO_EXPORT int32_t NextRecord(int32_t conn, int32_t stmt);

/* The current row's value of a column (from 1) as text: 1 a value, 0 NULL (empty text), -1,
 * -15 no such column, -19 no text form, -5 the value does not fit in size bytes whole (never
 * cut; GetLastErrorMsg on the statement says so). Binary values come as hexadecimal digits, two
 * per byte; doubles with six decimals unless those lose digits, then in the shortest exact form;
 * timestamps with their fraction of a second when it is not 0. */
VUMO_EXPORT int32_t GetFieldByIndex(int32_t conn, int32_t stmt, int32_t column, char* buffer, int32_t size);

/* The current row's value of a column as a number: 1 a value, 0 NULL (value unchanged), -1, -15,
 * -20 no number. */
VUMO_EXPORT int32_t GetDoubleFieldByIndex(int32_t conn, int32_t stmt, int32_t column, double* value);

/* The SQL type names of a query's columns joined by ",": 1 listed, 0 none (or they do not fit),
 * -1 bad handle. */
VUMO_EXPORT int32_t GetColumnType(int32_t conn, const char* statement, char* buffer, int32_t size);

/* ---- Transfers and progress ---- */

/*
 * Moves the rows of readStatement (a SELECT on readConn) into writeStatement (a write statement
 * with one "?" per source column, on writeConn). Row sets of up to 500 rows go as parameter arrays
 * when both drivers allow it and the source has no long column; otherwise one row at a time,
 * long values streamed. A row the destination refuses is counted in *badCount, logged with the
 * driver's reason and listed in the bad-record file; the others are written. When writeConn is
 * in autocommit mode the transfer commits its own work; inside a caller's transaction
 * (BeginTrans) it neither commits nor rolls back, and sends the rows one at a time (a refused
 * array could not be undone there). Result: rows written or affected (array path) or source
 * rows processed (row path); -1 bad handle; -16 the markers do not match the source's columns
 * (nothing written); -5 driver error: the connection is lost, the table is gone, or the
 * statement failed on every row of the first row set for no reason of the rows' own (the
 * transfer ends; GetLastErrorMsg on either connection gives the text, and the log a line
 * "Transfer failed (-5): " with it); -15, -21, -23.
 */
VUMO_EXPORT int32_t TransferData(const char* writeStatement, int32_t writeConn, const char* readStatement,
                                 int32_t readConn, int32_t* okCount, int32_t* badCount);

/* TransferData that always goes row by row, long values streamed: for rows with long columns. */
VUMO_EXPORT int32_t TransferBlobData(const char* writeStatement, int32_t writeConn, const char* readStatement,
                                     int32_t readConn, int32_t* okCount, int32_t* badCount);

/*
 * For each row of controlStatement (on controlConn) runs readStatement (one "?" per control
 * column) and writes its first row through writeStatement. Rows whose source query finds nothing
 * are passed over. Result: control rows written or refused; codes as TransferData, and -22 for a
 * long control column.
 */
VUMO_EXPORT int32_t TransferChosenData(const char* writeStatement, int32_t writeConn, const char* readStatement,
                                       int32_t readConn, const char* controlStatement, int32_t controlConn,
                                       int32_t* okCount, int32_t* badCount);

/* A progress callback: phase 1 start (count: total), 2 progress (rows so far, every twentieth of
 * the total), 3 end (total). Only for transfers with a counted total (the array path above 500
 * rows). */
typedef int32_t (*VumoProgressCallback)(int32_t count, int32_t phase);

/* Registers a callback (at most 20 entries; result -1 when full), or removes every entry of it. */
VUMO_EXPORT int32_t VumoAdvise(VumoProgressCallback callback);
VUMO_EXPORT int32_t VumoUnadvise(VumoProgressCallback callback);

/*
 * A stop check: a running transfer asks it before each row set (before each row on the row
 * path and in TransferChosenData); a result other than 0 stops the transfer there. It runs on
 * the thread that called the transfer.
 */
typedef int32_t (*VumoCancelCheck)(void);

/*
 * Registers the stop check of every later transfer (null: none). A transfer that it stops ends
 * with -5: GetLastErrorMsg on either connection gives "Transfer cancelled.", and the log a line
 * "Transfer failed (-5): Transfer cancelled.". The rows it committed before stay, and they are
 * the ones *okCount counts; inside a caller's transaction the rows written so far stay in that
 * transaction, counted, for the caller to commit or roll back. Result 0.
 */
VUMO_EXPORT int32_t VumoSetCancelCheck(VumoCancelCheck check);

/* ---- Transfer log and record files ---- */

/* Creates (empties) the log; result 0 or -1. A log open before is closed, with its head and fields. */
VUMO_EXPORT int32_t OpenLogFile(const char* path);
VUMO_EXPORT int32_t CloseLogFile(void);
/* Writes a line (with the head when withHead is not 0), ended by CR LF: 0, -1 no log, -2 write error. */
VUMO_EXPORT int32_t WriteLogFile(const char* text, int32_t withHead);
VUMO_EXPORT int32_t LogFileReady(void);
/* The text put before transfer lines and lines written with head; only on an open log (else -1). */
VUMO_EXPORT int32_t SetLogHead(const char* head);
/* Comma-separated names of the columns a failed row's log line shows; -1 when it holds no name.
 * The line ends with " -- " and the destination's reason when the driver gave one. */
VUMO_EXPORT int32_t SetLogFields(const char* fields);

/*
 * Record files (persisted-recordset XML) of the rows the transfers write (ok) or refuse (bad),
 * with the listed fields: 0, or -1 when the file cannot be created or the list holds no name
 * (then every column is listed). Each transfer while a file is open adds one document to it
 * (its head, its rows, its end); a file kept open over several transfers holds one document
 * after the other, which the recordset reads as one when their fields agree. Closing the file
 * ends a document that a failed transfer left open, so the file always reads back. Values read
 * back as the source held them: a NULL has no attribute, an empty text an empty one, long
 * values of the row path are whole; a column whose name is no XML name is written as "cN" with
 * its name in rs:name.
 */
VUMO_EXPORT int32_t OpenOkRecordFile(const char* path, const char* fields);
VUMO_EXPORT int32_t CloseOkRecordFile(void);
VUMO_EXPORT int32_t OpenBadRecordFile(const char* path, const char* fields);
VUMO_EXPORT int32_t CloseBadRecordFile(void);

/* ---- Blob files ---- */

/*
 * One long value between a file and a column, in chunks of at most 32,768 bytes. message is
 * the caller's 256-byte text: emptied first, then holding the reason of a failure (or the
 * driver's message). Result 1 done; 0 failed, with a message; -1 bad channel handle (message
 * untouched).
 */

/* Uploads the file into the column of "UPDATE table SET column = ? WHERE ...". */
VUMO_EXPORT int32_t LoadBlobFromFile(const char* update, const char* path, int32_t conn, char* message);

/* Writes the first column of the SELECT's first row into the file (created afresh). Result 1
 * also when a write fault left a message. */
VUMO_EXPORT int32_t SaveBlobToFile(const char* select, const char* path, int32_t conn, char* message);

/* ---- Catalogue files ---- */

/*
 * Writers of catalogue files: text files with a header line and one line per record, lines
 * ending in CR LF, fields written as they are. schema null or empty means all schemas. err is
 * the caller's 256-byte text; it receives the reason of a failure and is left as it was on
 * success. A bad channel handle gives -1 and "Cannot find channel handle".
 *   columns:     "ColumnName,DataType,Length,Precision,Scale,Nullable,OdbcType"
 *   parameters:  "ParamName,ParamType,DataType,Length,Precision,Scale,Nullable,OdbcType"
 *   indexes:     "IndexName|Unique|Columns"
 *   primary key: "PkName|Columns"
 *   foreign keys:"PkSchema|PkTable|PkName|PkColumns|FkSchema|FkTable|FkName|FkColumns|UpdateRule|DeleteRule"
 * Column lists are joined by ", ". Result 0 written; -1 failed. The index and key writers give
 * 0 with "... is not supported by the ODBC driver of the data source" in err and write no file
 * when the driver lacks the catalogue function.
 */
/* Describes the query's result columns into out (6000 bytes), one line each:
 * "< col_number='1' name='id' type='SQL_INTEGER' size='10' >\n". 0, or -1 with the reason in err
 * (also when the lines would not fit). */
VUMO_EXPORT int32_t GetQryColumns(int32_t conn, const char* text, char* out, char* err);

VUMO_EXPORT int32_t GetSqlColumns(int32_t conn, const char* schema, const char* table, const char* path, char* err);
VUMO_EXPORT int32_t GetSqlProcedureColumns(int32_t conn, const char* schema, const char* procedure, const char* path,
                                           char* err);
VUMO_EXPORT int32_t GetSqlIndex(int32_t conn, const char* schema, const char* table, const char* path, char* err);
VUMO_EXPORT int32_t GetSqlPrimaryKey(int32_t conn, const char* schema, const char* table, const char* path, char* err);
/* side 1: relations in which the table is referenced; 2: in which it refers to another table;
 * 3: both, self-references once. */
VUMO_EXPORT int32_t GetSqlForengnKey(int32_t conn, const char* schema, const char* table, const char* path, char* err,
                                     int32_t side);

/* Whether the driver supports "SQLStatistics", "SQLTables", "SQLForeignKeys",
 * "SQLPrimaryKeys", "SQLProcedureColumns" or "SQLProcedures" (any case): 1 or 0; 0 for other
 * names. "All" writes "NAME  Y" or "NAME  N" lines joined by "\n" into msg (256 bytes) and gives
 * 1. -1 bad channel handle. */
VUMO_EXPORT int32_t IsOdbcFunOk(int32_t conn, const char* name, char* msg);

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
