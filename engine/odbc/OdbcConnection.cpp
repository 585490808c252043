/*
 * Implements the engine's ODBC link over the driver manager's C interface: OdbcConnection owns the
 * environment and connection handles, and each OdbcStatement owns one statement handle that is
 * prepared once and then bound, executed and fetched many times. Every failing call goes through
 * OdbcConnection::Fail, which gathers the handle's diagnostics into one message, cuts the connect
 * text's password out of it and throws the engine's error. Catalogue work (Tables, Describe,
 * Execute) uses short-lived CatalogCall handles. Free helpers read connect texts, turn a
 * SourceShape into a line of text and back, and convert between OLE day numbers and ODBC
 * timestamps. A statement keeps a reference to its connection and a handle made from it, so the
 * connection must outlive every statement.
 */
#include "engine/odbc/OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/odbc/OdbcFailure.h"

namespace engine::odbc {
namespace {

// Bind passes the address of Cell::indicator, a long, where ODBC expects an SQLLEN*, so the two
// sizes must match.
static_assert(sizeof(long) == sizeof(SQLLEN), "a cell's indicator is ODBC's SQLLEN");
// Bind copies an SQL_TIMESTAMP_STRUCT into the 16-byte, 8-aligned Cell::timestamp, and the driver
// reads it there.
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) <= sizeof(Cell::timestamp) && alignof(SQL_TIMESTAMP_STRUCT) <= 8,
              "a cell holds a bound timestamp");

// Days from 1970-01-01 of a civil date, and back (Howard Hinnant's
// algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts from March so that the leap day falls at the end of a year; January and February belong
  // to the year before. Worked example: 1970-01-01 gives era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil: 0 gives 1970-01-01, and -25569 gives 1899-12-30.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// OLE's day 0 counted from 1970-01-01 (-25569), so that an OLE date is DaysFromCivil(...) -
// kOleEpoch.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);

// OLE's date (a negative one keeps its time as a positive fraction) and
// ODBC's timestamp.
double OleDate(const SQL_TIMESTAMP_STRUCT& t) {
  // Worked example: 1899-12-29 at 12:00 gives days -1 and time 0.5. Because the days are negative,
  // the time is subtracted, giving -1.5.
  const auto days = static_cast<double>(DaysFromCivil(t.year, t.month, t.day) - kOleEpoch);
  // fraction is ODBC's nanoseconds, so it keeps sub-second time in the result.
  const double time = (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction / 1e9) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

// Drops any fraction of a second: the time is rounded to whole seconds and t.fraction stays 0.
SQL_TIMESTAMP_STRUCT Timestamp(double date) {
  // Truncates toward zero, so the fractional part is always the time of day, whatever the sign.
  // Worked example: -1.5 gives whole -1, 43200 seconds, 1899-12-29 12:00:00.
  const double whole = date < 0 ? std::ceil(date) : std::floor(date);
  auto seconds = static_cast<long long>(std::llround(std::fabs(date - whole) * 86400.0));
  auto days = static_cast<long long>(whole);
  // Rounding can reach a full day; for example, 0.9999999 rounds to 86400 seconds, which becomes
  // the next day at 00:00:00 (the day before for a negative date).
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date < 0 ? -1 : 1;
  }
  SQL_TIMESTAMP_STRUCT t{};
  long long year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days + kOleEpoch, year, month, day);
  t.year = static_cast<SQLSMALLINT>(year);
  t.month = static_cast<SQLUSMALLINT>(month);
  t.day = static_cast<SQLUSMALLINT>(day);
  t.hour = static_cast<SQLUSMALLINT>(seconds / 3600);
  t.minute = static_cast<SQLUSMALLINT>(seconds / 60 % 60);
  t.second = static_cast<SQLUSMALLINT>(seconds % 60);
  return t;
}

bool IsDateType(SQLSMALLINT type) {
  return type == SQL_TYPE_DATE || type == SQL_TYPE_TIMESTAMP || type == SQL_TYPE_TIME || type == SQL_DATE ||
         type == SQL_TIMESTAMP || type == SQL_TIME;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The value of key in a connect text (keys without regard to case; a value
// in braces may hold ';').
std::string_view ValueOf(std::string_view connect, std::string_view key) {
  std::size_t at = 0;
  while (at < connect.size()) {
    std::size_t equals = connect.find('=', at);
    if (equals == std::string_view::npos) break;
    std::string_view name = connect.substr(at, equals - at);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::size_t start = equals + 1, end;
    if (start < connect.size() && connect[start] == '{') {
      const std::size_t close = connect.find('}', start);
      // With no closing brace, the value runs to the end of the text.
      end = close == std::string_view::npos ? connect.size() : close + 1;
      const std::size_t semi = connect.find(';', end);
      at = semi == std::string_view::npos ? connect.size() : semi + 1;
      if (Lower(name) == key) return connect.substr(start + 1, (close == std::string_view::npos ? end : close) - start - 1);
      continue;
    }
    end = connect.find(';', start);
    if (end == std::string_view::npos) end = connect.size();
    at = end + 1;
    if (Lower(name) == key) return connect.substr(start, end - start);
  }
  return {};
}

// Cuts every copy of secret out of text.
std::string WithoutSecret(std::string text, std::string_view secret) {
  // Each copy of secret becomes "***"; with an empty secret the text comes back as it was.
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "***");
  return text;
}

// SQL_BIT is read as an integer; DECIMAL and NUMERIC are read as doubles. Date types are read as
// Date, and anything else (text, GUID) as Text.
ValueKind KindOf(SQLSMALLINT type) {
  switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return ValueKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return ValueKind::Real;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ValueKind::Blob;
    default: return IsDateType(type) ? ValueKind::Date : ValueKind::Text;
  }
}

// SQL_BIT is not here, so a bit column is never taken as a row key.
bool WholeNumber(SQLSMALLINT type) {
  return type == SQL_TINYINT || type == SQL_SMALLINT || type == SQL_INTEGER || type == SQL_BIGINT;
}

// A dotted name's parts (schema and table).
std::pair<std::string, std::string> SchemaAndTable(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {{}, std::string(name)};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// Points into text's buffer, for ODBC's non-const parameters; valid only while text lives and is
// not resized.
SQLCHAR* Chars(std::string& text) { return reinterpret_cast<SQLCHAR*>(text.data()); }

// A column of text read from a catalogue function's results.
std::string TextColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
  // A value of 512 bytes or more is cut to its first 511; a failed read or a Null gives an empty
  // string.
  char buffer[512];
  SQLLEN length = 0;
  if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &length)) || length == SQL_NULL_DATA)
    return {};
  return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length)
                                                                              : sizeof buffer - 1);
}

long IntegerColumn(SQLHSTMT stmt, SQLUSMALLINT column) {
  SQLINTEGER value = 0;
  SQLLEN length = 0;
  // A failed read or a Null gives 0.
  if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_SLONG, &value, 0, &length)) || length == SQL_NULL_DATA) return 0;
  return value;
}

// A statement handle of the connection's for the catalogue's calls.
class CatalogCall {
 public:
  // When the handle cannot be made, Fail throws from here, so the destructor never runs for it.
  explicit CatalogCall(const OdbcConnection& connection) : connection_(connection) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt_)))
      connection.Fail(SQL_HANDLE_DBC, connection.Handle(), "a statement cannot be made");
  }
  ~CatalogCall() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
  CatalogCall(const CatalogCall&) = delete;
  CatalogCall& operator=(const CatalogCall&) = delete;
  SQLHSTMT get() const { return stmt_; }
  void Check(SQLRETURN rc, std::string_view what) const {
    // SQL_NO_DATA is not a failure; for example, a searched UPDATE or DELETE that touches no rows
    // returns it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) connection_.Fail(SQL_HANDLE_STMT, stmt_, what);
  }

 private:
  const OdbcConnection& connection_;
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

}  // namespace

std::string DeclaredTypeOf(const SourceColumn& column) {
  switch (column.sqlType) {
    case SQL_BIT: return "BOOLEAN";
    case SQL_TINYINT: return "TINYINT";
    case SQL_SMALLINT: return "SMALLINT";
    case SQL_INTEGER:
    case SQL_BIGINT: return "INTEGER";
    case SQL_REAL: return "REAL";
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return "DOUBLE";
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: return "DATETIME";
    case SQL_GUID: return "GUID";
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return "BLOB";
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      // Worked example: a text of size 40 gives "VARCHAR(40)"; size 0 (unknown) or 300 gives TEXT.
      if (column.size > 0 && column.size <= 255) return "VARCHAR(" + std::to_string(column.size) + ")";
      return "TEXT";
    default: return "TEXT";
  }
}

// Parts are kept in their order and joined by ';', and empty parts are dropped. Worked example:
// "DSN=x;PWD={a;b};UID=u" gives "DSN=x;UID=u".
std::string WithoutPassword(std::string_view connect) {
  std::string kept;
  std::size_t at = 0;
  while (at < connect.size()) {
    // One key=value (a value in braces may hold ';').
    std::size_t end = connect.find(';', at);
    const std::size_t equals = connect.find('=', at);
    // A value that opens with a brace ends at the first ';' after its closing brace, so a ';'
    // inside the braces does not split it.
    if (equals != std::string_view::npos && (end == std::string_view::npos || equals < end) &&
        equals + 1 < connect.size() && connect[equals + 1] == '{') {
      const std::size_t close = connect.find('}', equals);
      end = close == std::string_view::npos ? std::string_view::npos : connect.find(';', close);
    }
    const std::string_view part = connect.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? connect.size() : end + 1;
    std::string key = Lower(part.substr(0, part.find('=')));
    while (!key.empty() && key.front() == ' ') key.erase(0, 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    // daosealedpwd: a kept link's password as the engine seals it
    // (com/LinkedTables.h), no more shown than the password itself.
    if (key == "pwd" || key == "password" || key == "daosealedpwd" || part.empty()) continue;
    if (!kept.empty()) kept += ';';
    kept += part;
  }
  return kept;
}

std::string ShapeText(const SourceShape& shape) {
  // key;type,size,kind,name;... with ';' and a backslash in names escaped by a backslash.
  std::string text = std::to_string(shape.key);
  for (const SourceColumn& column : shape.columns) {
    text += ';' + std::to_string(column.sqlType) + ',' + std::to_string(column.size) + ',' +
            std::to_string(static_cast<int>(column.kind)) + ',';
    for (const char c : column.name) {
      if (c == ';' || c == '\\') text += '\\';
      text += c;
    }
  }
  return text;
}

SourceShape ShapeFromText(std::string_view text) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash takes the next character as it is; a lone backslash at the end is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text[++i];
    } else if (text[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  SourceShape shape;
  try {
    shape.key = std::stoi(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      // The name is everything after the third comma, so a name may hold commas.
      const std::size_t a = part.find(','), b = part.find(',', a + 1), c = part.find(',', b + 1);
      if (c == std::string::npos) throw std::invalid_argument("column");
      SourceColumn column;
      column.sqlType = static_cast<short>(std::stoi(part.substr(0, a)));
      column.size = std::stol(part.substr(a + 1, b - a - 1));
      const int kind = std::stoi(part.substr(b + 1, c - b - 1));
      if (kind < 0 || kind > static_cast<int>(ValueKind::Date)) throw std::invalid_argument("kind");
      column.kind = static_cast<ValueKind>(kind);
      column.name = part.substr(c + 1);
      shape.columns.push_back(std::move(column));
    }
  } catch (const std::logic_error&) {
    ThrowOdbcFailure("the link's columns cannot be read from the file");
  }
  // At least one column is required, and the key must index one of them or be negative (no key).
  if (shape.key >= static_cast<int>(shape.columns.size()) || shape.columns.empty())
    ThrowOdbcFailure("the link's columns cannot be read from the file");
  return shape;
}

std::string SourceNameOf(std::string_view connect) {
  // DSN first, then DRIVER, then FILEDSN; keys are lowercase because ValueOf lowers only the
  // text's names.
  for (const char* key : {"dsn", "driver", "filedsn"}) {
    const std::string_view value = ValueOf(connect, key);
    if (!value.empty()) return std::string(value);
  }
  return "(no data source)";
}

OdbcConnection::OdbcConnection(const SecretText& connect) {
  // Kept before any call can fail, so that Fail can cut it out of the connect failure's
  // diagnostics.
  std::string_view password = ValueOf(connect.View(), "pwd");
  if (password.empty()) password = ValueOf(connect.View(), "password");
  password_ = SecretText(std::string(password));
  const std::string source = SourceNameOf(connect.View());
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
    ThrowOdbcConnectionFailure(source, "the ODBC driver manager cannot start");
  // The ODBC version must be set on the environment before a connection handle is made from it.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
    ThrowOdbcConnectionFailure(source, "the ODBC driver manager cannot start");
  }
  // The driver reads the text in place; it is not copied here.
  const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.View().data())),
                                        static_cast<SQLSMALLINT>(connect.View().size()), nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    std::string reason;
    // Fail always throws; its message is caught here so that both handles can be freed before the
    // connection's own 3151 is thrown. The empty what leaves only the diagnostics.
    try {
      Fail(SQL_HANDLE_DBC, dbc_, "");
    } catch (const std::exception& e) {
      reason = e.what();
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
    ThrowOdbcConnectionFailure(source, reason);
  }
  char text[256] = {};
  SQLSMALLINT length = 0;
  // A space (the driver does not quote names) or a longer answer keeps the default double quote.
  if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length)) && length == 1 &&
      text[0] != ' ')
    quote_ = std::string(1, text[0]);
  // Reuses the buffer; if the call fails, product_ stays empty.
  if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DBMS_NAME, text, sizeof text, &length))) product_ = text;
}

OdbcConnection::~OdbcConnection() {
  // Rolls back a transaction that is still open before disconnecting.
  if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void OdbcConnection::Fail(short handleType, void* handle, std::string_view what) const {
  std::string reason(what);
  SQLCHAR state[6] = {};
  bool cancelled = false;
  // Reads at most four diagnostic records and stops at the first that cannot be read; state is
  // refilled by each record.
  for (SQLSMALLINT record = 1; record <= 4; ++record) {
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length)))
      break;
    const std::string_view code(reinterpret_cast<const char*>(state), 5);
    // PostgreSQL's own cancel (57014) is what its driver's timeout gives.
    cancelled = cancelled || code == "HY008" || code == "HYT00" || code == "HYT01" || code == "57014";
    // One line per diagnostic, as DAO's Errors lists them (ComErrors.h).
    if (!reason.empty()) reason += '\n';
    reason += '[';
    reason += code;
    reason += "] ";
    // A driver's message may run over lines (PostgreSQL's do): one line here.
    std::string text(reinterpret_cast<const char*>(message));
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    reason += text;
    // Worked example: what "the commit failed" and one record give "the commit failed\n[XXXXX]
    // message (#5)", where the native code is shown only when it is not 0.
    if (native != 0) reason += " (#" + std::to_string(native) + ")";
  }
  reason = WithoutSecret(std::move(reason), password_.View());
  if (cancelled) ThrowOdbcCancelled(reason);
  ThrowOdbcFailure(reason);
}

void OdbcConnection::Execute(std::string_view sql, long timeoutSeconds) {
  // A new statement handle for each call, freed when this function returns.
  CatalogCall call(*this);
  if (timeoutSeconds > 0)
    SQLSetStmtAttr(call.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
  // Copied because SQLExecDirect takes a non-const pointer.
  std::string text(sql);
  call.Check(SQLExecDirect(call.get(), Chars(text), static_cast<SQLINTEGER>(text.size())), "");
}

void OdbcConnection::Begin() {
  // A second Begin while a transaction is open does nothing; there is no nesting.
  if (inTransaction_) return;
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    Fail(SQL_HANDLE_DBC, dbc_, "a transaction cannot begin");
  // Set only after autocommit is off, because Fail throws on failure.
  inTransaction_ = true;
}

void OdbcConnection::End(bool commit) {
  if (!inTransaction_) return;
  // Cleared first, so that after a throw the destructor does not end the same transaction again.
  inTransaction_ = false;
  const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
  // Autocommit is restored even when the commit fails; a commit or rollback failure is reported
  // before an autocommit failure.
  const SQLRETURN back = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!SQL_SUCCEEDED(ended)) Fail(SQL_HANDLE_DBC, dbc_, commit ? "the commit failed" : "the rollback failed");
  if (!SQL_SUCCEEDED(back)) Fail(SQL_HANDLE_DBC, dbc_, "autocommit cannot be set again");
}

// Worked example: with quote '"', s.a"b gives "s"."a""b". Every dot splits, and an empty name
// gives "".
std::string OdbcConnection::Quoted(std::string_view name) const {
  std::string quoted;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    const std::string_view part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (start) quoted += '.';
    quoted += quote_;
    for (const char c : part) {
      quoted += c;
      if (quote_.size() == 1 && c == quote_[0]) quoted += c;
    }
    quoted += quote_;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return quoted;
}

std::vector<std::string> OdbcConnection::Tables() {
  CatalogCall call(*this);
  std::string type = "TABLE";
  call.Check(SQLTables(call.get(), nullptr, 0, nullptr, 0, nullptr, 0, Chars(type), static_cast<SQLSMALLINT>(type.size())),
             "the source's tables cannot be listed");
  std::vector<std::string> names;
  while (SQL_SUCCEEDED(SQLFetch(call.get()))) names.push_back(TextColumn(call.get(), 3));
  return names;
}

SourceShape OdbcConnection::Describe(std::string_view table) {
  auto [schema, name] = SchemaAndTable(table);
  SourceShape shape;
  {
    CatalogCall call(*this);
    call.Check(SQLColumns(call.get(), nullptr, 0, schema.empty() ? nullptr : Chars(schema),
                          schema.empty() ? 0 : static_cast<SQLSMALLINT>(schema.size()), Chars(name),
                          static_cast<SQLSMALLINT>(name.size()), nullptr, 0),
               "the source table's columns cannot be read");
    while (SQL_SUCCEEDED(SQLFetch(call.get()))) {
      SourceColumn column;
      // SQLColumns' result columns: 4 is the name, 5 the SQL type and 7 the size.
      column.name = TextColumn(call.get(), 4);
      column.sqlType = static_cast<short>(IntegerColumn(call.get(), 5));
      column.size = IntegerColumn(call.get(), 7);
      column.kind = KindOf(column.sqlType);
      shape.columns.push_back(std::move(column));
    }
  }
  // A table with no columns in the catalogue is taken to be missing (3146).
  if (shape.columns.empty()) ThrowOdbcFailure("the source has no table " + std::string(table));
  // Only a key of exactly one column counts, and that column must be whole-number; a key of
  // several columns gives -1.
  const auto keyOf = [&](const std::vector<std::string>& names) {
    if (names.size() != 1) return -1;
    for (std::size_t i = 0; i < shape.columns.size(); ++i)
      if (shape.columns[i].name == names[0] && WholeNumber(shape.columns[i].sqlType)) return static_cast<int>(i);
    return -1;
  };
  {
    CatalogCall call(*this);
    std::vector<std::string> names;
    const SQLRETURN rc = SQLPrimaryKeys(call.get(), nullptr, 0, schema.empty() ? nullptr : Chars(schema),
                                        schema.empty() ? 0 : static_cast<SQLSMALLINT>(schema.size()), Chars(name),
                                        static_cast<SQLSMALLINT>(name.size()));
    // A driver that cannot list primary keys is not a failure; the unique indexes are tried next.
    if (SQL_SUCCEEDED(rc))
      while (SQL_SUCCEEDED(SQLFetch(call.get()))) names.push_back(TextColumn(call.get(), 4));
    shape.key = keyOf(names);
  }
  if (shape.key < 0) {
    // Else a unique index of one whole-number column.
    CatalogCall call(*this);
    const SQLRETURN rc = SQLStatistics(call.get(), nullptr, 0, schema.empty() ? nullptr : Chars(schema),
                                       schema.empty() ? 0 : static_cast<SQLSMALLINT>(schema.size()), Chars(name),
                                       static_cast<SQLSMALLINT>(name.size()), SQL_INDEX_UNIQUE, SQL_QUICK);
    std::string index;
    std::vector<std::string> names;
    if (SQL_SUCCEEDED(rc)) {
      while (SQL_SUCCEEDED(SQLFetch(call.get())) && shape.key < 0) {
        // Skips the table's statistics row, which names no index.
        if (IntegerColumn(call.get(), 7) == SQL_TABLE_STAT) continue;
        const std::string thisIndex = TextColumn(call.get(), 6);
        // Rows arrive grouped by index name (column 6); a new name ends the last group, which is
        // then judged. The first change judges an empty group and gives -1. Worked example: ix1
        // (a, b), then ix2 (id): ix1 gives -1 when ix2 begins, and ix2 is judged after the loop.
        if (thisIndex != index) {
          shape.key = keyOf(names);
          index = thisIndex;
          names.clear();
        }
        names.push_back(TextColumn(call.get(), 9));
      }
      // The last group has no following name to end it, so it is judged here.
      if (shape.key < 0) shape.key = keyOf(names);
    }
  }
  return shape;
}

OdbcStatement::OdbcStatement(OdbcConnection& connection, std::string sql)
    : connection_(connection), sql_(std::move(sql)) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt_)))
    connection.Fail(SQL_HANDLE_DBC, connection.Handle(), "a statement cannot be made");
  if (!SQL_SUCCEEDED(SQLPrepare(stmt_, Chars(sql_), static_cast<SQLINTEGER>(sql_.size())))) {
    // The destructor does not run for a constructor that throws, so the handle is freed here
    // before Fail's error is passed on.
    try {
      connection.Fail(SQL_HANDLE_STMT, stmt_, "");
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
      throw;
    }
  }
}

OdbcStatement::~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

void OdbcStatement::Bind(int number, Cell& cell, short columnType) {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLPOINTER value = nullptr;
  SQLLEN capacity = 0;
  SQLSMALLINT type = columnType;
  SQLULEN size = 0;
  // A Null goes with the column's own SQL type; its buffer is never read, because the indicator is
  // SQL_NULL_DATA.
  if (cell.null) {
    cell.indicator = SQL_NULL_DATA;
    value = &cell.integer;
    cType = SQL_C_SBIGINT;
  } else if (IsDateType(columnType) && cell.kind != ValueKind::Text && cell.kind != ValueKind::Blob) {
    // The engine's date goes as ODBC's timestamp.
    const SQL_TIMESTAMP_STRUCT stamp =
        Timestamp(cell.kind == ValueKind::Integer ? static_cast<double>(cell.integer) : cell.real);
    std::memcpy(cell.timestamp, &stamp, sizeof stamp);
    cType = SQL_C_TYPE_TIMESTAMP;
    value = cell.timestamp;
    cell.indicator = 0;
    type = SQL_TYPE_TIMESTAMP;
    // The width of "yyyy-mm-dd hh:mm:ss" with 0 decimal digits, matching Timestamp, which keeps
    // whole seconds.
    size = 19;
  } else {
    switch (cell.kind) {
      case ValueKind::Integer:
        cType = SQL_C_SBIGINT;
        value = &cell.integer;
        cell.indicator = 0;
        break;
      case ValueKind::Real:
      case ValueKind::Date:
        cType = SQL_C_DOUBLE;
        value = &cell.real;
        cell.indicator = 0;
        break;
      case ValueKind::Text:
      case ValueKind::Blob:
        cType = cell.kind == ValueKind::Text ? SQL_C_CHAR : SQL_C_BINARY;
        value = cell.bytes.data();
        capacity = static_cast<SQLLEN>(cell.bytes.size());
        // The length is given in bytes rather than as a terminated string, so the text needs no
        // terminator and zero bytes pass through.
        cell.indicator = capacity;
        break;
    }
  }
  // Values go as the type they are (a Null as the column's), and the
  // server converts them to the column's: a number bound as the column's
  // NUMERIC would be cut to the binding's digits.
  if (!cell.null && cType != SQL_C_TYPE_TIMESTAMP) {
    switch (cell.kind) {
      case ValueKind::Integer: type = SQL_BIGINT; break;
      case ValueKind::Real:
      case ValueKind::Date: type = SQL_DOUBLE; break;
      case ValueKind::Text: type = SQL_VARCHAR; break;
      case ValueKind::Blob: type = SQL_VARBINARY; break;
    }
    if (cell.kind == ValueKind::Text || cell.kind == ValueKind::Blob)
      size = static_cast<SQLULEN>(cell.bytes.size() ? cell.bytes.size() : 1);
  }
  // The driver reads the value and indicator at these addresses when Execute runs, so the cell
  // must stay in place and bytes must not be resized in between.
  if (!SQL_SUCCEEDED(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, cType, type, size,
                                      0, value, capacity, reinterpret_cast<SQLLEN*>(&cell.indicator))))
    connection_.Fail(SQL_HANDLE_STMT, stmt_, "a value cannot be bound");
}

void OdbcStatement::SetTimeout(long seconds) {
  // A negative value means no timeout, as 0 does.
  const auto value = static_cast<SQLULEN>(seconds > 0 ? seconds : 0);
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(value), 0)))
    connection_.Fail(SQL_HANDLE_STMT, stmt_, "the timeout cannot be set");
}

std::vector<SourceColumn> OdbcStatement::ResultColumns() {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_, &count))) connection_.Fail(SQL_HANDLE_STMT, stmt_, "");
  // A statement without results gives 0 columns and an empty list.
  std::vector<SourceColumn> columns(static_cast<std::size_t>(count));
  for (SQLSMALLINT i = 0; i < count; ++i) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &length, &type, &size,
                                      &digits, &nullable)))
      connection_.Fail(SQL_HANDLE_STMT, stmt_, "a column cannot be described");
    SourceColumn& column = columns[static_cast<std::size_t>(i)];
    // A name longer than 255 bytes is cut to 255.
    column.name.assign(reinterpret_cast<const char*>(name), std::min<std::size_t>(length, sizeof name - 1));
    column.sqlType = type;
    column.size = static_cast<long>(size);
    column.kind = KindOf(type);
  }
  return columns;
}

void OdbcStatement::Execute() {
  // A cursor left open by the last run would make SQLExecute fail, so the results are closed
  // first.
  Close();
  const SQLRETURN rc = SQLExecute(stmt_);
  // SQL_NO_DATA (a change that touched no rows) is not a failure.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) connection_.Fail(SQL_HANDLE_STMT, stmt_, "");
  // Set even for a run without rows; Close then frees nothing harmful.
  open_ = true;
}

// A text or binary value in pieces into the cell's kept buffer; length ends
// as SQL_NULL_DATA for a Null.
short OdbcStatement::ReadVariable(unsigned short column, Cell& cell, long& length) {
  const bool text = cell.kind == ValueKind::Text;
  const SQLSMALLINT cType = text ? SQL_C_CHAR : SQL_C_BINARY;
  const std::size_t terminator = text ? 1 : 0;
  // Reuses the memory left from earlier rows before growing it further.
  if (cell.bytes.size() < cell.bytes.capacity()) cell.bytes.resize(cell.bytes.capacity());
  if (cell.bytes.size() < 64) cell.bytes.resize(64);
  std::size_t used = 0;
  for (;;) {
    const std::size_t room = cell.bytes.size() - used;
    SQLLEN got = 0;
    const SQLRETURN rc = SQLGetData(stmt_, column, cType, cell.bytes.data() + used, static_cast<SQLLEN>(room), &got);
    length = got;
    // No more data ends the value with what has been read; if it comes on the first call, the
    // value is empty.
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return rc;
    // A Null leaves bytes as they were; Fetch sets null from length.
    if (got == SQL_NULL_DATA) return rc;
    // For text, each piece ends with a terminator, so a full piece adds room-1 bytes and the next
    // piece overwrites that terminator. Worked example: a 64-byte buffer and 100 characters: used
    // 63, rest 37, size max(101, 128) = 128. The second call has room 65 and gets 37, so used ends
    // at 100.
    if (rc == SQL_SUCCESS_WITH_INFO && (got == SQL_NO_TOTAL || static_cast<std::size_t>(got) + terminator > room)) {
      // The piece filled the buffer: keep it and read the rest.
      used += room - terminator;
      const std::size_t rest = got == SQL_NO_TOTAL ? cell.bytes.size() : static_cast<std::size_t>(got) - (room - terminator);
      cell.bytes.resize(std::max(used + rest + terminator, cell.bytes.size() + 64));
      continue;
    }
    used += static_cast<std::size_t>(got);
    break;
  }
  cell.bytes.resize(used);
  length = static_cast<long>(used);
  return SQL_SUCCESS;
}

bool OdbcStatement::Fetch(std::vector<Cell>& row) {
  const SQLRETURN rc = SQLFetch(stmt_);
  if (rc == SQL_NO_DATA) return false;
  if (!SQL_SUCCEEDED(rc)) connection_.Fail(SQL_HANDLE_STMT, stmt_, "");
  // Columns are read in rising order, which SQLGetData requires without the driver's extensions.
  // Each cell's kind chooses the C type it is read as.
  for (std::size_t i = 0; i < row.size(); ++i) {
    Cell& cell = row[i];
    const auto column = static_cast<SQLUSMALLINT>(i + 1);
    SQLLEN length = 0;
    SQLRETURN got;
    switch (cell.kind) {
      case ValueKind::Integer:
        got = SQLGetData(stmt_, column, SQL_C_SBIGINT, &cell.integer, 0, &length);
        break;
      case ValueKind::Real:
        got = SQLGetData(stmt_, column, SQL_C_DOUBLE, &cell.real, 0, &length);
        break;
      case ValueKind::Date: {
        SQL_TIMESTAMP_STRUCT stamp{};
        got = SQLGetData(stmt_, column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &length);
        // The timestamp's fraction is kept in the OLE date.
        if (SQL_SUCCEEDED(got) && length != SQL_NULL_DATA) cell.real = OleDate(stamp);
        break;
      }
      default:
        got = ReadVariable(column, cell, length);
        break;
    }
    if (!SQL_SUCCEEDED(got)) connection_.Fail(SQL_HANDLE_STMT, stmt_, "a value cannot be read");
    // For a Null, the value fields keep the last row's values; only null tells the two apart.
    cell.null = length == SQL_NULL_DATA;
  }
  return true;
}

void OdbcStatement::Close() {
  // Freeing the cursor only when a run is open avoids a call on a statement that has no results.
  if (!open_) return;
  SQLFreeStmt(stmt_, SQL_CLOSE);
  open_ = false;
}

long long OdbcStatement::RowsChanged() {
  SQLLEN rows = 0;
  // The driver's count is passed on as it is; a failed call gives 0.
  if (!SQL_SUCCEEDED(SQLRowCount(stmt_, &rows))) return 0;
  return rows;
}

}  // namespace engine::odbc
