/*
 * Reports what a database file holds by two separate routes and a quick count. InspectWithSqlite
 * opens the file with SQLite, loads the engine's collation module, runs the integrity check, looks
 * for the catalog tables and walks Table1. InspectWithDao walks Table1 through the engine. Both
 * feed rows in key order to a PrefixChecker, so rows and fault mean the same in each view.
 * Connections and statements live in unique_ptrs, so every early return closes them.
 */
#include "reliability/support/FileAudit.h"

#include <sqlite3.h>

#include <memory>

#include "engine/storage/CollationModuleLoader.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/TextConversion.h"
#include "reliability/support/DaoCall.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/EntryTable.h"

namespace reliability {
namespace {

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Connection Open(const std::string& path, int flags, std::string* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle is wrapped before rc is checked because SQLite can return one even when opening
  // fails; returning nullptr then closes it.
  Connection db(raw);
  if (rc != SQLITE_OK) {
    *error = "cannot open: " + std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  return db;
}

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  return Statement(raw);
}

bool HasEntryTable(sqlite3* db) {
  Statement s = Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='Table1'");
  // False both when Table1 is absent and when the query cannot run.
  return s && sqlite3_step(s.get()) == SQLITE_ROW;
}

}  // namespace

SqliteView InspectWithSqlite(const std::string& path) {
  SqliteView view;
  // Read-write without the create flag, so a missing file fails to open instead of appearing as an
  // empty database.
  Connection db = Open(path, SQLITE_OPEN_READWRITE, &view.fault);
  if (!db) return view;
  view.opened = true;
  // The engine's text indexes are checked in its order.
  if (!engine::LoadCollationModule(db.get(), DAO_COLLATION_MODULE, &view.fault)) return view;
  {
    Statement check = Prepare(db.get(), "PRAGMA integrity_check");
    if (!check) {
      view.fault = std::string("integrity_check: ") + sqlite3_errmsg(db.get());
      return view;
    }
    while (sqlite3_step(check.get()) == SQLITE_ROW) {
      if (!view.integrity.empty()) view.integrity += "; ";
      view.integrity += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    }
    // Only a single "ok" row counts as sound. Several rows are joined with "; ". No rows at all
    // means stepping failed, so SQLite's own message is used instead.
    if (view.integrity != "ok") {
      view.fault = "integrity_check: " + (view.integrity.empty() ? sqlite3_errmsg(db.get()) : view.integrity);
      return view;
    }
  }
  {
    Statement catalog = Prepare(db.get(),
                                "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                                "('MSysDaoFields', 'MSysDaoIndexes', 'MSysDaoIndexFields', 'MSysDaoProperties')");
    // True only when all four tables exist; a query that fails reads as absent and sets no fault.
    view.catalogPresent = catalog && sqlite3_step(catalog.get()) == SQLITE_ROW && sqlite3_column_int(catalog.get(), 0) == 4;
  }
  view.tablePresent = HasEntryTable(db.get());
  if (!view.tablePresent) return view;
  Statement rows = Prepare(db.get(), "SELECT IntField, TextField FROM Table1 ORDER BY IntField");
  if (!rows) {
    view.fault = std::string("reading Table1: ") + sqlite3_errmsg(db.get());
    return view;
  }
  PrefixChecker prefix;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(rows.get(), 1);
    // A NULL TextField becomes "", which fails the prefix. Rows after a fault are still stepped,
    // so a read error further on is still seen.
    prefix.Row(sqlite3_column_int64(rows.get(), 0), text ? reinterpret_cast<const char*>(text) : "");
  }
  // A read error outranks a prefix fault, and rows keeps the sound prefix counted up to either
  // one.
  if (rc != SQLITE_DONE) view.fault = std::string("reading Table1: ") + sqlite3_errmsg(db.get());
  else if (!prefix.Sound()) view.fault = prefix.Fault();
  view.rows = prefix.Rows();
  return view;
}

TableView InspectWithDao(const DaoSession& session, const std::string& path) {
  TableView view;
  try {
    // OpenDatabase throws DaoCallError. Any DAO failure outside the inner catch ends in the outer
    // one, with its text as the fault and rows left at 0.
    ComPtr<dao::Database> database = session.OpenDatabase(path);
    view.opened = true;
    ComPtr<dao::Recordset> recordset;
    try {
      recordset = OpenEntryTable(session, *database.get());
    } catch (const DaoCallError& e) {
      // Only the two not-found errors mean the file has no Table1. The database is then closed and
      // the view returned with tablePresent false; any other error goes to the outer catch.
      if (e.Number() != dao::errInputTableNotFound && e.Number() != dao::errObjectNotFound) throw;
      session.Check(database->Close(), "Database.Close");
      return view;
    }
    view.tablePresent = true;
    PrefixChecker prefix;
    const OwnedVariant intName = OwnedVariant::Text(kIntField);
    const OwnedVariant textName = OwnedVariant::Text(kTextField);
    VARIANT_BOOL eof = VARIANT_FALSE;
    session.Check(recordset->get_EOF(&eof), "Recordset.EOF");
    // Unlike the SQLite route, this walk stops at the first fault and reads no further rows.
    while (eof == VARIANT_FALSE && prefix.Sound()) {
      OwnedVariant intValue, textValue;
      session.Check(recordset->get_Collect(intName.get(), intValue.Out()), "Collect IntField");
      session.Check(recordset->get_Collect(textName.get(), textValue.Out()), "Collect TextField");
      const VARIANT& number = intValue.get();
      const VARIANT& text = textValue.get();
      // A key that is not VT_I4 becomes -1, and text that is not a BSTR becomes "(not text)".
      // Neither can match what Row expects, since expected is at least 1 and the text lacks the
      // prefix, so both record a fault.
      const std::int64_t key = number.vt == VT_I4 ? number.lVal : -1;
      prefix.Row(key, text.vt == VT_BSTR ? Utf8FromBstr(text.bstrVal) : std::string("(not text)"));
      session.Check(recordset->MoveNext(), "MoveNext");
      session.Check(recordset->get_EOF(&eof), "Recordset.EOF");
    }
    view.rows = prefix.Rows();
    view.fault = prefix.Fault();
    session.Check(recordset->Close(), "Recordset.Close");
    session.Check(database->Close(), "Database.Close");
  } catch (const DaoCallError& e) {
    view.fault = e.what();
  }
  return view;
}

std::optional<std::int64_t> CommittedRows(const std::string& path) {
  std::string error;
  Connection db = Open(path, SQLITE_OPEN_READONLY, &error);
  // A file that cannot be opened gives nothing, and the open error is dropped; a file without
  // Table1 has 0 committed rows.
  if (!db) return std::nullopt;
  if (!HasEntryTable(db.get())) return 0;
  Statement count = Prepare(db.get(), "SELECT count(*) FROM Table1");
  // A count that cannot be prepared or stepped gives nothing rather than 0, so a file unreadable
  // at this moment is not taken for an empty table.
  if (!count || sqlite3_step(count.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(count.get(), 0);
}

}  // namespace reliability
