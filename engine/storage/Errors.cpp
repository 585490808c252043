/*
 * Maps DAO error numbers to DAO's text, and carries a DaoException through SQLite messages.
 * DescribeError builds a description from BaseText and the exception's subject and detail, and
 * Shown escapes control characters in every part that comes from callers. RaisedMessage writes a
 * failure as kRaisedMark, the number, a colon and its text, and RaisedFailure parses that back.
 * The two agree on which numbers carry their subject after the colon and which carry their detail.
 */
#include "engine/storage/Errors.h"

#include <cstdio>

namespace engine {
namespace {

// Any number not listed falls to "Reserved error.", so every number gets some description. The
// 3125 text begins in lowercase because DescribeError puts the quoted name in front of it.
const char* BaseText(unsigned number) {
  switch (number) {
    case 3001: return "Invalid argument.";
    case 3003: return "Couldn't start transaction; too many transactions already nested.";
    case 3010: return "Table already exists.";
    case 3011: return "Couldn't find object.";
    case 3012: return "Object already exists.";
    case 3015: return "Not an index in this table.";
    case 3018: return "Couldn't find field.";
    case 3019: return "Operation invalid without a current index.";
    case 3020: return "Update or CancelUpdate without AddNew or Edit.";
    case 3021: return "No current record.";
    case 3022: return "The changes were not successful because they would create duplicate values in the index, "
                      "primary key, or relationship.";
    case 3023: return "AddNew or Edit already used.";
    case 3024: return "Couldn't find file.";
    case 3026: return "Not enough space on disk.";
    case 3027: return "Can't update. Database or object is read-only.";
    case 3028: return "Can't start your application. The workgroup information file is missing or opened "
                      "exclusively by another user.";
    case 3029: return "Not a valid account name or password.";
    case 3030: return "Not a valid account name.";
    case 3031: return "Not a valid password.";
    case 3032: return "Cannot perform this operation.";
    case 3033: return "You don't have the necessary permissions to use this object.";
    case 3034: return "You tried to commit or rollback a transaction without first beginning a transaction.";
    case 3044: return "Not a valid path.";
    case 3045: return "Couldn't use file; file already in use.";
    case 3049: return "Can't open database. It may not be a database that your application recognizes, or the file "
                      "may be corrupt.";
    case 3051: return "Couldn't open file.";
    case 3058: return "Index or primary key can't contain a Null value.";
    case 3059: return "Operation canceled by user.";
    case 3060: return "Wrong data type for parameter.";
    case 3070: return "The database engine does not recognize the field or expression.";
    case 3075: return "Syntax error in query expression.";
    case 3078: return "The database engine cannot find the input table or query.";
    case 3085: return "Undefined function in expression.";
    case 3129: return "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";
    case 3130: return "Syntax error in DELETE statement.";
    case 3131: return "Syntax error in FROM clause.";
    case 3132: return "Syntax error in GROUP BY clause.";
    case 3133: return "Syntax error in HAVING clause.";
    case 3134: return "Syntax error in INSERT INTO statement.";
    case 3135: return "Syntax error in JOIN operation.";
    case 3137: return "Missing semicolon (;) at end of SQL statement.";
    case 3138: return "Syntax error in ORDER BY clause.";
    case 3139: return "Syntax error in PARAMETER clause.";
    case 3141: return "The SELECT statement includes a reserved word or an argument name that is misspelled or "
                      "missing, or the punctuation is incorrect.";
    case 3142: return "Characters found after end of SQL statement.";
    case 3144: return "Syntax error in UPDATE statement.";
    case 3145: return "Syntax error in WHERE clause.";
    case 3125: return "is not a valid name. Make sure that it does not include invalid characters or punctuation "
                      "and that it is not too long.";
    case 3146: return "ODBC--call failed.";
    case 3159: return "Not a valid bookmark.";
    case 3163: return "The field is too small to accept the amount of data you attempted to add.";
    case 3164: return "Field can't be updated.";
    case 3167: return "Record is deleted.";
    case 3191: return "Can't define field more than once.";
    case 3197: return "The database engine stopped the process because you and another user are attempting to "
                      "change the same data at the same time.";
    case 3200: return "The record cannot be deleted or changed because a related table includes related records.";
    case 3201: return "You cannot add or change a record because a related record is required.";
    case 3204: return "Database already exists.";
    case 3219: return "Invalid operation.";
    case 3251: return "Operation is not supported for this type of object.";
    case 3259: return "Invalid field data type.";
    case 3260: return "Couldn't update; currently locked.";
    case 3262: return "Couldn't lock table; currently in use.";
    case 3264: return "No field defined--cannot append TableDef or Index.";
    case 3265: return "Item not found in this collection.";
    case 3266: return "Can't append. Field is part of a TableDef's Fields collection.";
    case 3268: return "Can't set this property after the object is part of a collection.";
    case 3270: return "Property not found.";
    case 3277: return "Can't have more than 10 fields in an index.";
    case 3280: return "Can't delete a field that is part of an index.";
    case 3281: return "Can't delete this index or table. It is either the current index or is used in a relationship.";
    case 3283: return "Primary key already exists.";
    case 3284: return "Index already exists.";
    case 3285: return "Invalid index definition.";
    case 3289: return "Syntax error in CONSTRAINT clause.";
    case 3290: return "Syntax error in CREATE TABLE statement.";
    case 3291: return "Syntax error in CREATE INDEX statement.";
    case 3292: return "Syntax error in field definition.";
    case 3293: return "Syntax error in ALTER TABLE statement.";
    case 3295: return "Syntax error in DROP TABLE or DROP INDEX.";
    case 3303: return "Can't delete or change this field. It is part of one or more relationships.";
    case 3314: return "The field can't contain a Null value because the Required property for this field is set to "
                      "True.";
    case 3315: return "Field can't be a zero-length string.";
    case 3304: return "You must enter a personal identifier (PID) consisting of at least four and no more than 20 "
                      "characters and digits.";
    case 3316: return "One or more values are prohibited by the validation rule set for the table.";
    case 3317: return "One or more values are prohibited by the validation rule set for the field.";
    case 3326: return "This Recordset is not updatable.";
    case 3343: return "Unrecognized database format.";
    case 3349: return "Numeric field overflow.";
    case 3356: return "You attempted to open a database that is already opened by another user or program. Try "
                      "again when the database is available.";
    case 3366: return "Can't append a relation with no fields defined.";
    case 3367: return "Can't append. An object with that name already exists in the collection.";
    case 3368: return "Relationship must be on the same number of fields with the same data types.";
    case 3373: return "No unique index found for the referenced field of the primary table.";
    case 3379: return "Data in the table violates referential integrity rules.";
    case 3384: return "Can't delete a built-in property.";
    case 3385: return "User-defined properties don't support a Null value.";
    case 3390: return "Account name already exists.";
    case 3420: return "Object invalid or no longer set.";
    case 3421: return "Data type conversion error.";
    default: return "Reserved error.";
  }
}

// A name or a path may hold control characters (even NUL): they are shown
// as \xNN, so that the description is one line of text.
std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and DEL are escaped; bytes from 0x80 up pass unchanged, so UTF-8
    // sequences stay whole.
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      // Five bytes hold the four characters of an escape plus the terminating NUL; a tab, 0x09,
      // becomes "\x09".
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

void Throw(unsigned number, const std::string& detail) { throw DaoException(number, detail); }

void ThrowInvalidName(const std::string& name, const std::string& reason) {
  // The name goes into subject, where DescribeError quotes it, and the reason goes into detail.
  throw DaoException(kErrInvalidName, reason, name);
}

std::string DescribeError(unsigned number, const std::string& detail, const std::string& subject) {
  // A validation rule's failure says its ValidationText, and nothing else.
  if ((number == dao::errTableValidation || number == dao::errFieldValidation) && !subject.empty())
    return Shown(subject);
  // text is built as the optional quoted name, then the body, then the parenthesised detail, in
  // that order.
  std::string text;
  // DAO names the refused name at the front of this one.
  if (number == kErrInvalidName) {
    text += '\'';
    text += Shown(subject);
    text += "' ";
  }
  // errObjectExists with subject "T" and no detail gives "Object 'T' already exists."; with an
  // empty subject it falls through to BaseText.
  if (number == dao::errObjectExists && !subject.empty()) {
    text += "Object '" + Shown(subject) + "' already exists.";
  } else if (number == dao::errFileNotFound && !subject.empty()) {
    text += "Could not find file '" + Shown(subject) + "'.";
  } else if (number == dao::errOdbcConnectionFailed) {
    text += "ODBC--connection to '" + Shown(subject) + "' failed.";
  } else {
    text += BaseText(number);
  }
  // The detail follows whichever text was chosen: 3044 with detail "/x does not exist" gives "Not
  // a valid path. (/x does not exist)".
  if (!detail.empty()) {
    text += " (";
    text += Shown(detail);
    text += ')';
  }
  return text;
}

std::optional<DaoException> RaisedFailure(std::string_view message) {
  if (message.substr(0, kRaisedMark.size()) != kRaisedMark) return std::nullopt;
  const std::size_t start = kRaisedMark.size();
  const std::size_t colon = message.find(':', start);
  // The number must be one to five digits ending at a colon, which caps it at 99999, so the loop
  // below cannot overflow unsigned. A colon straight after the mark, a sixth digit or a non-digit
  // each give nullopt.
  if (colon == std::string_view::npos || colon == start || colon - start > 5) return std::nullopt;
  unsigned number = 0;
  for (std::size_t i = start; i < colon; ++i) {
    if (message[i] < '0' || message[i] > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(message[i] - '0');
  }
  // A validation rule's message is its text; a missing file's, its name.
  if (number == dao::errFieldValidation || number == dao::errTableValidation || number == dao::errFileNotFound)
    return DaoException(number, {}, std::string(message.substr(colon + 1)));
  // A connection's failure names its source first, on a line of its own.
  if (number == dao::errOdbcConnectionFailed) {
    const std::string_view rest = message.substr(colon + 1);
    const std::size_t line = rest.find('\n');
    // Without a newline, the whole rest is taken as the source name and the detail stays empty.
    if (line == std::string_view::npos) return DaoException(number, {}, std::string(rest));
    return DaoException(number, std::string(rest.substr(line + 1)), std::string(rest.substr(0, line)));
  }
  // Any other number carries its text as the detail: mark, "3022:dup key" gives 3022 with detail
  // "dup key".
  return DaoException(number, std::string(message.substr(colon + 1)));
}

std::string RaisedMessage(const DaoException& failure) {
  const unsigned number = failure.Number();
  std::string text(kRaisedMark);
  text += std::to_string(number);
  text += ':';
  // Mirrors RaisedFailure: validation texts and a missing file's name travel as the subject. A
  // 3024 that has a detail sends that detail instead, and RaisedFailure reads it back as the
  // subject.
  if (number == dao::errFieldValidation || number == dao::errTableValidation ||
      (number == dao::errFileNotFound && failure.Detail().empty()))
    return text + failure.Subject();
  // The source name goes first on a line of its own, so RaisedFailure can split the text at the
  // first newline.
  if (number == dao::errOdbcConnectionFailed) text += failure.Subject() + '\n';
  return text + failure.Detail();
}

}  // namespace engine
