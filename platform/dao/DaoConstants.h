// DAO's constants as its users pass them: field types and attributes,
// recordset types and options, table attributes, database options, locales.
#pragma once

#include <cstdint>

namespace dao {

// Field.Type (DataTypeEnum)
inline constexpr std::int16_t dbBoolean = 1;
// Field types are std::int16_t to match the SHORT that Field.get_Type and put_Type pass; no name
// here has the value 13 or 14.
inline constexpr std::int16_t dbByte = 2;
inline constexpr std::int16_t dbInteger = 3;
inline constexpr std::int16_t dbLong = 4;
inline constexpr std::int16_t dbCurrency = 5;
inline constexpr std::int16_t dbSingle = 6;
inline constexpr std::int16_t dbDouble = 7;
inline constexpr std::int16_t dbDate = 8;
inline constexpr std::int16_t dbBinary = 9;
inline constexpr std::int16_t dbText = 10;
inline constexpr std::int16_t dbLongBinary = 11;
inline constexpr std::int16_t dbMemo = 12;
inline constexpr std::int16_t dbGUID = 15;

// Field.Attributes (FieldAttributeEnum)
inline constexpr std::int32_t dbFixedField = 1;
// dbDescending reuses 1, the value of dbFixedField, so the same bit is read by whether the
// attributes belong to a table's field or an index's field.
inline constexpr std::int32_t dbDescending = 1;  // on a field of an index
inline constexpr std::int32_t dbVariableField = 2;
// The other field attributes are single bits and combine with OR: dbAutoIncrField |
// dbUpdatableField is 48.
inline constexpr std::int32_t dbAutoIncrField = 16;
inline constexpr std::int32_t dbUpdatableField = 32;
inline constexpr std::int32_t dbSystemField = 8192;
inline constexpr std::int32_t dbHyperlinkField = 32768;

// TableDef.Attributes (TableDefAttributeEnum)
inline constexpr std::int32_t dbHiddenObject = 1;
// The attachment attributes are single high bits: 536870912 and 1073741824 are 2^29 and 2^30.
inline constexpr std::int32_t dbAttachExclusive = 65536;
inline constexpr std::int32_t dbAttachSavePWD = 131072;
inline constexpr std::int32_t dbAttachedODBC = 536870912;
inline constexpr std::int32_t dbAttachedTable = 1073741824;
// 0x80000002 exceeds the largest std::int32_t, so it is written as an unsigned literal and cast;
// it sets the top bit and the bit of value 2.
inline constexpr std::int32_t dbSystemObject = static_cast<std::int32_t>(0x80000002u);

// OpenRecordset type (RecordsetTypeEnum)
inline constexpr std::int16_t dbOpenTable = 1;
// Recordset types are distinct powers of two from 1 to 16, passed in the Type VARIANT of
// OpenRecordset and returned as a SHORT by Recordset.get_Type.
inline constexpr std::int16_t dbOpenDynaset = 2;
inline constexpr std::int16_t dbOpenSnapshot = 4;
inline constexpr std::int16_t dbOpenForwardOnly = 8;
inline constexpr std::int16_t dbOpenDynamic = 16;

// OpenRecordset and Execute options (RecordsetOptionEnum)
inline constexpr std::int32_t dbDenyWrite = 1;
// Options are bits from 1 to 512 and are ORed into one value: dbDenyWrite | dbFailOnError is 129.
inline constexpr std::int32_t dbDenyRead = 2;
inline constexpr std::int32_t dbReadOnly = 4;
inline constexpr std::int32_t dbAppendOnly = 8;
inline constexpr std::int32_t dbInconsistent = 16;
inline constexpr std::int32_t dbConsistent = 32;
inline constexpr std::int32_t dbSQLPassThrough = 64;
inline constexpr std::int32_t dbFailOnError = 128;
inline constexpr std::int32_t dbForwardOnly = 256;
inline constexpr std::int32_t dbSeeChanges = 512;

// Recordset.EditMode (EditModeEnum)
inline constexpr std::int16_t dbEditNone = 0;
// EditMode values are the sequence 0, 1, 2, not bits, read back as one SHORT from
// Recordset.get_EditMode.
inline constexpr std::int16_t dbEditInProgress = 1;
inline constexpr std::int16_t dbEditAdd = 2;

// CreateDatabase / CompactDatabase options (DatabaseTypeEnum)
inline constexpr std::int32_t dbVersion10 = 1;
// Database options are single bits, so a version bit can be ORed with dbEncrypt or dbDecrypt:
// dbVersion30 | dbEncrypt is 34.
inline constexpr std::int32_t dbEncrypt = 2;
inline constexpr std::int32_t dbDecrypt = 4;
inline constexpr std::int32_t dbVersion11 = 8;
inline constexpr std::int32_t dbVersion20 = 16;
inline constexpr std::int32_t dbVersion30 = 32;

// Idle action
inline constexpr std::int32_t dbFreeLocks = 1;

// DBEngine options (SetOptionEnum), set for the process's engine
inline constexpr std::int16_t dbPageTimeout = 6;
// SetOptionEnum values are identifiers, not bits (57 is no power of two), passed as the SHORT
// Option of DBEngine.SetDataAccessOption.
inline constexpr std::int16_t dbMaxBufferSize = 8;
inline constexpr std::int16_t dbLockRetry = 57;
inline constexpr std::int16_t dbUserCommitSync = 58;
inline constexpr std::int16_t dbImplicitCommitSync = 59;
inline constexpr std::int16_t dbExclusiveAsyncDelay = 60;
inline constexpr std::int16_t dbSharedAsyncDelay = 61;
inline constexpr std::int16_t dbMaxLocksPerFile = 62;
inline constexpr std::int16_t dbLockDelay = 63;
inline constexpr std::int16_t dbRecycleLVs = 65;
inline constexpr std::int16_t dbFlushTransactionTimeout = 66;

// Relation.Attributes (RelationAttributeEnum)
inline constexpr std::int32_t dbRelationUnique = 1;
// Relation attributes are single bits; dbRelationLeft and dbRelationRight are 2^24 and 2^25.
inline constexpr std::int32_t dbRelationDontEnforce = 2;
inline constexpr std::int32_t dbRelationInherited = 4;
inline constexpr std::int32_t dbRelationUpdateCascade = 256;
inline constexpr std::int32_t dbRelationDeleteCascade = 4096;
inline constexpr std::int32_t dbRelationLeft = 16777216;
inline constexpr std::int32_t dbRelationRight = 33554432;

// Replication: MakeReplica's options and Synchronize's exchanges.
inline constexpr std::int32_t dbRepMakePartial = 1;
inline constexpr std::int32_t dbRepMakeReadOnly = 2;
// Synchronize's exchanges reuse 1 and 2 from MakeReplica's options; they go to different
// arguments, Synchronize's ExchangeType and MakeReplica's Options.
inline constexpr std::int32_t dbRepExportChanges = 1;
inline constexpr std::int32_t dbRepImportChanges = 2;
inline constexpr std::int32_t dbRepImportExportChanges = 4;
inline constexpr std::int32_t dbRepSyncInternet = 16;

// QueryDef.Type (QueryDefTypeEnum)
inline constexpr std::int16_t dbQSelect = 0;
// dbQAction, 240 or 0xF0, holds every bit the other nonzero query types use: each value from 16
// through 128 below lies within it.
inline constexpr std::int16_t dbQAction = 240;
inline constexpr std::int16_t dbQCrosstab = 16;
inline constexpr std::int16_t dbQDelete = 32;
inline constexpr std::int16_t dbQUpdate = 48;
inline constexpr std::int16_t dbQAppend = 64;
inline constexpr std::int16_t dbQMakeTable = 80;
inline constexpr std::int16_t dbQDDL = 96;
inline constexpr std::int16_t dbQSQLPassThrough = 112;
inline constexpr std::int16_t dbQSetOperation = 128;

// Locales (LanguageConstants)
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Workspace types
inline constexpr std::int32_t dbUseJet = 2;

}  // namespace dao
