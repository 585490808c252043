// The table that both programs fill: "Table1" with an auto-increment long
// "IntField" and a 30-character text "TextField" holding "Entry #<row>"
// (Rapalo writes a blank before the number). Row n has IntField n.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/ComPtr.h"

namespace reliability {

class DaoSession;

inline constexpr const char* kEntryTable = "Table1";
inline constexpr const char* kIntField = "IntField";
inline constexpr const char* kTextField = "TextField";

std::string EntryText(std::int64_t row);

// Creates the table in database, as the programs do.
void DefineEntryTable(const DaoSession& session, dao::Database& database);
ComPtr<dao::Recordset> OpenEntryTable(const DaoSession& session, dao::Database& database);
// AddNew, TextField = EntryText(row), Update.
void AddEntry(const DaoSession& session, dao::Recordset& recordset, std::int64_t row);

// Follows the rows of the table in key order and keeps the first way in
// which they stop being the prefix 1..k of what the programs write.
class PrefixChecker {
 public:
  void Row(std::int64_t intField, std::string_view textField);
  std::int64_t Rows() const { return rows_; }
  bool Sound() const { return fault_.empty(); }
  const std::string& Fault() const { return fault_; }

 private:
  std::int64_t rows_ = 0;
  std::string fault_;
};

}  // namespace reliability
