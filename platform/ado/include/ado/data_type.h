#pragma once
// ADO's constants as the engine and the program use them: field types, field attributes and
// the enumerations of the Recordset's properties and methods, under ADO's own names.

#include "automation/variant.h"

#include <cstdint>

namespace ado {

enum DataType : std::int32_t {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum FieldAttribute : std::int32_t {
    adFldMayDefer = 0x2,
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldRowVersion = 0x200,
    adFldKeyColumn = 0x8000,
};

enum ObjectState : std::int32_t { adStateClosed = 0, adStateOpen = 1 };
enum CursorLocation : std::int32_t { adUseServer = 2, adUseClient = 3 };
enum CursorType : std::int32_t {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3
};
enum LockType : std::int32_t {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};
enum EditMode : std::int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum RecordStatus : std::int32_t {
    adRecOK = 0,
    adRecNew = 1,
    adRecModified = 2,
    adRecDeleted = 4,
    adRecUnmodified = 8
};
enum AffectEnum : std::int32_t { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum SearchDirection : std::int32_t { adSearchForward = 1, adSearchBackward = -1 };
enum PositionEnum : std::int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum FilterGroup : std::int32_t { adFilterNone = 0 };
enum StringFormat : std::int32_t { adClipString = 2 };
enum PersistFormat : std::int32_t { adPersistADTG = 0, adPersistXML = 1 };

// The families of types, as the recordset stores, converts and compares their values.
bool isTextType(DataType type);    // 8, 129, 130, 200 to 203
bool isBinaryType(DataType type);  // 128, 204, 205
bool isDateType(DataType type);    // 7, 133, 134, 135
bool isNumberType(DataType type);  // whole, approximate, exact numbers and currency
bool isLongType(DataType type);    // 201, 203, 205

// The Variant kind a field of the type holds its values in.
automation::VarType valueKindOf(DataType type);

// The defined size ADO gives a field of a fixed-size type when none is given.
std::int32_t naturalSizeOf(DataType type);

}  // namespace ado
