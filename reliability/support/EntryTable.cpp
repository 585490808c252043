/*
 * Builds and fills the table that both programs write, and checks what a reader finds in it.
 * DefineEntryTable creates Table1 through DAO, and OpenEntryTable opens it as a table-type
 * recordset. AddEntry then appends one row per call. PrefixChecker takes rows in key order from
 * either reader and stops at the first row that breaks the sequence. Every DAO call goes through
 * the session's Check, which throws on failure.
 */
#include "reliability/support/EntryTable.h"

#include <charconv>

#include "platform/dao/DaoConstants.h"
#include "reliability/support/DaoSession.h"
#include "platform/ole/OwnedVariant.h"

namespace reliability {
namespace {

// The new field is only an object here; it joins the table once it is appended to the table's
// Fields.
ComPtr<dao::Field> NewField(const DaoSession& session, dao::TableDef& table, const char* name, std::int16_t type) {
  ComPtr<dao::Field> field;
  session.Check(table.CreateField(OwnedVariant::Text(name).get(), OwnedVariant::I2(type).get(),
                                  OwnedVariant::Omitted().get(), field.Out()),
                "CreateField");
  return field;
}

}  // namespace

std::string EntryText(std::int64_t row) { return "Entry #" + std::to_string(row); }

void DefineEntryTable(const DaoSession& session, dao::Database& database) {
  ComPtr<dao::TableDef> table;
  const OwnedVariant omitted = OwnedVariant::Omitted();
  session.Check(database.CreateTableDef(OwnedVariant::Text(kEntryTable).get(), omitted.get(), omitted.get(),
                                        omitted.get(), table.Out()),
                "CreateTableDef");
  // Attributes and Size are set before the fields are appended. The TableDef is appended last,
  // which is the step that puts Table1 in the database.
  ComPtr<dao::Field> intField = NewField(session, *table.get(), kIntField, dao::dbLong);
  session.Check(intField->put_Attributes(dao::dbAutoIncrField), "Field.Attributes");
  ComPtr<dao::Field> textField = NewField(session, *table.get(), kTextField, dao::dbText);
  session.Check(textField->put_Size(30), "Field.Size");
  ComPtr<dao::Fields> fields;
  session.Check(table->get_Fields(fields.Out()), "TableDef.Fields");
  session.Check(fields->Append(intField.get()), "Fields.Append");
  session.Check(fields->Append(textField.get()), "Fields.Append");
  ComPtr<dao::TableDefs> tables;
  session.Check(database.get_TableDefs(tables.Out()), "Database.TableDefs");
  session.Check(tables->Append(table.get()), "TableDefs.Append");
}

ComPtr<dao::Recordset> OpenEntryTable(const DaoSession& session, dao::Database& database) {
  ComPtr<dao::Recordset> recordset;
  // name is held for the whole call because OpenRecordset borrows its bstrVal rather than taking
  // the VARIANT.
  const OwnedVariant name = OwnedVariant::Text(kEntryTable);
  session.Check(database.OpenRecordset(name.get().bstrVal, OwnedVariant::I2(dao::dbOpenTable).get(),
                                       OwnedVariant::Omitted().get(), recordset.Out()),
                "OpenRecordset");
  return recordset;
}

void AddEntry(const DaoSession& session, dao::Recordset& recordset, std::int64_t row) {
  session.Check(recordset.AddNew(), "AddNew");
  // Only TextField is set, so IntField is numbered by the engine's auto-increment.
  session.Check(recordset.put_Collect(OwnedVariant::Text(kTextField).get(), OwnedVariant::Text(EntryText(row)).get()),
                "Collect");
  session.Check(recordset.Update(), "Update");
}

void PrefixChecker::Row(std::int64_t intField, std::string_view textField) {
  // After the first fault, later rows are ignored, so Fault() reports the first break and Rows()
  // the sound prefix before it.
  if (!fault_.empty()) return;
  const std::int64_t expected = rows_ + 1;
  constexpr std::string_view kPrefix = "Entry #";
  std::string_view number = textField.substr(0, kPrefix.size()) == kPrefix ? textField.substr(kPrefix.size()) : "";
  // One blank after the prefix is accepted for Rapalo's form. With rows_ at 2, (3, "Entry # 3")
  // passes and rows_ becomes 3; a following (4, "Entry #5") records the fault for row 4.
  if (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  std::int64_t written = -1;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), written);
  // Text without the prefix leaves number empty, which from_chars rejects; trailing characters, as
  // in "3x", fail the end check.
  const bool textSound = error == std::errc() && end == number.data() + number.size() && written == expected;
  if (intField != expected || !textSound) {
    fault_ = "row " + std::to_string(expected) + " holds IntField " + std::to_string(intField) + " and TextField \"" +
             std::string(textField) + "\"";
    return;
  }
  rows_ = expected;
}

}  // namespace reliability
