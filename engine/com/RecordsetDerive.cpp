// What is made from a recordset: Clone, Requery, and OpenRecordset with its
// Filter and Sort.
#include <utility>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/com/QueryDefObject.h"
#include "engine/com/RecordsetObject.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

namespace engine {
namespace {

// A name in brackets, as DAO's SQL writes it; DAO's names hold no ']'.
std::string Bracketed(const std::string& name) {
  // A ']' inside the name would end the bracketed form early, so such a name is refused with
  // errNotSupported instead of being written; "Orders" becomes "[Orders]".
  if (name.find(']') != std::string::npos)
    Throw(dao::errNotSupported, "the name " + name + " cannot be written in the engine's SQL");
  return "[" + name + "]";
}

// The order Sort gives, checked to be an ORDER BY list and nothing more.
void CheckSort(const std::string& sort) {
  // The sort text is parsed inside a complete statement over a placeholder table. Only whether
  // sql::Parse throws matters: its result is dropped, and a text that is not a plain ORDER BY list
  // fails to parse and throws before put_Sort stores it.
  sql::Parse("SELECT * FROM [x] ORDER BY " + sort);
}

}  // namespace

// Builds the statement that OpenRecordset runs for a derived recordset. It is either the table
// itself or the source SQL wrapped as a sub-query named [Source], followed by the current Filter
// as WHERE and Sort as ORDER BY.
std::string RecordsetObject::DerivedSql() const {
  std::string sql;
  // An empty sourceSql_ means the recordset was opened on a table by name, so the table is
  // selected directly.
  if (sourceSql_.empty()) {
    sql = "SELECT * FROM " + Bracketed(schema_.name);
  } else {
    // The source's PARAMETERS declare the derived statement's; a sub-query
    // is its SELECT alone, without a closing semicolon.
    const std::vector<sql::Token> tokens = sql::Tokenize(sourceSql_);
    // start and end mark the part of sourceSql_ that becomes the sub-query; by default it is the
    // whole text.
    std::size_t start = 0, end = sourceSql_.size();
    // When the statement opens with PARAMETERS, start moves just past the first ';'. The
    // declaration then stays in front of the outer SELECT instead of inside the parentheses.
    if (tokens.front().kind == sql::TokenKind::Name && SameName(tokens.front().text, "PARAMETERS")) {
      for (const sql::Token& token : tokens) {
        if (token.kind == sql::TokenKind::Symbol && token.text == ";") {
          start = token.end;
          break;
        }
      }
    }
    // tokens[size - 2] is read as the last real token, the final entry lying past it. A trailing
    // ';' there is cut off, unless it is the PARAMETERS clause's own ';' (position before start).
    if (tokens.size() >= 2) {
      const sql::Token& last = tokens[tokens.size() - 2];
      if (last.kind == sql::TokenKind::Symbol && last.text == ";" && last.position >= start) end = last.position;
    }
    // Worked example: "PARAMETERS p Long; SELECT a FROM t WHERE a > p;" gives "PARAMETERS p Long;
    // SELECT * FROM ( SELECT a FROM t WHERE a > p) AS [Source]", before any WHERE or ORDER BY.
    sql.append(sourceSql_, 0, start).append(start > 0 ? " " : "").append("SELECT * FROM (");
    sql.append(sourceSql_, start, end - start).append(") AS [Source]");
  }
  // Filter and Sort apply to the outer SELECT, so they name the columns as the source exposes
  // them. The filter is parenthesised so that it stays one condition whatever it contains.
  if (!filter_.empty()) sql += " WHERE (" + filter_ + ")";
  if (!sort_.empty()) sql += " ORDER BY " + sort_;
  return sql;
}

// Runs the recordset's source again with the same type and options. A table by name goes through
// OpenTableRecordset, which takes the options as a VARIANT. Otherwise the stored SQL runs with the
// stored parameter arguments_.
Ref<RecordsetObject> RecordsetObject::Reopen(SHORT type) const {
  if (sourceSql_.empty()) {
    VARIANT options{};
    options.vt = VT_I4;
    options.lVal = static_cast<LONG>(options_);
    return database_->OpenTableRecordset(schema_.name, ShortVariant(type), options);
  }
  return database_->OpenSqlRecordset(schema_.name, sourceSql_, type, options_, arguments_);
}

// Moves fresh's rows and source into this object, so references already handed out to this
// recordset see the new rows. The old state goes into fresh and is closed with it at the end. The
// edit and the cached finder are dropped first because they refer to the old cursor.
void RecordsetObject::TakeRowsOf(RecordsetObject& fresh) {
  EndEdit();
  ForgetFinder();
  // Computed before the swaps because it compares both schemas. Fields named (ID, Name) followed
  // by (ID, Name) keep their Field objects; (Name, ID) rebuilds them.
  const bool sameFields = [&] {
    if (fresh.schema_.fields.size() != schema_.fields.size()) return false;
    for (std::size_t i = 0; i < schema_.fields.size(); ++i)
      if (fresh.schema_.fields[i].name != schema_.fields[i].name) return false;
    return true;
  }();
  std::swap(cursor_, fresh.cursor_);
  std::swap(schema_, fresh.schema_);
  std::swap(base_, fresh.base_);
  std::swap(baseField_, fresh.baseField_);
  std::swap(sourceSql_, fresh.sourceSql_);
  std::swap(arguments_, fresh.arguments_);
  std::swap(type_, fresh.type_);
  std::swap(readOnly_, fresh.readOnly_);
  // The table's name for locks, and its denial: the old ones go with fresh.
  std::swap(tableKey_, fresh.tableKey_);
  std::swap(denying_, fresh.denying_);
  std::swap(tableRow_, fresh.tableRow_);
  // Everything derived from base_ is rebuilt after the swap: the write target, the edit buffer,
  // and PlanWrites' validator and defaults.
  target_ = WriteTarget(base_);
  buffer_.emplace(base_);
  PlanWrites();
  lastModified_.reset();
  noMatch_ = false;
  deleted_ = false;
  // Both flags are set only when the swapped-in cursor has no position, that is, when the new rows
  // are empty.
  bof_ = eof_ = !cursor_.HasPosition();
  if (!sameFields) {
    // Other fields: the old Field objects are of the rows gone.
    fieldLinks_.EndAll();
    MakeFields();
  }
  // Closing fresh releases the old cursor, the old table denial and the old statement that the
  // swaps moved into it.
  fresh.CloseRecordset();
}

// Builds a second recordset over the same rows. A table-type recordset reopens its base table; a
// dynaset or snapshot clones its cursor. bookmarks_ is copied so that bookmarks made here are read
// by the clone.
Ref<RecordsetObject> RecordsetObject::MakeClone() {
  CheckOpen();
  Ref<RecordsetObject> clone;
  if (cursor_.IsTable()) {
    clone = Make<RecordsetObject>(database_.get(), base_, readOnly_);
    // No Index: the clone walks in rowid order, as DAO's does.
    clone->UseIndex(nullptr);
  } else if (cursor_.IsDynaset()) {
    clone = Make<RecordsetObject>(database_.get(), schema_, base_, baseField_, cursor_.Dynaset().Clone(), readOnly_);
  } else {
    // A snapshot clone keeps type_, so a snapshot stays a snapshot.
    clone = Make<RecordsetObject>(database_.get(), schema_, cursor_.Snapshot().Clone(), type_);
  }
  clone->bookmarks_ = bookmarks_;
  clone->sourceSql_ = sourceSql_;
  clone->arguments_ = arguments_;
  clone->options_ = options_;
  // DAO: a clone starts with no current record.
  clone->cursor_.Unplace(true);
  // Neither BOF nor EOF: the clone has no current record, yet it stands at neither end.
  clone->bof_ = clone->eof_ = false;
  return clone;
}

HRESULT RecordsetObject::Clone(dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    CheckOpen();
    // Only forward-only recordsets are refused; table-type, dynaset and snapshot recordsets all
    // clone.
    if (type_ == dao::dbOpenForwardOnly) Throw(dao::errNotSupported, "Clone of a forward-only recordset");
    *pprst = MakeClone().Detach();
  });
}

// With a QueryDef argument, the rows come from that query from then on. A table-type recordset
// then takes a dynaset's rows, because OpenRows is asked for dbOpenDynaset. Without an argument,
// the recordset's own source runs again through Reopen.
HRESULT RecordsetObject::Requery(VARIANT NewQueryDef) {
  return Member(*this, [&] {
    CheckOpen();
    const VARIANT& given = Deref(NewQueryDef);
    if (!IsOmitted(given) && given.vt != VT_EMPTY) {
      // Only a QueryDef object of this engine unwraps; any other dispatch object or VARIANT type
      // ends in errInvalidArgument.
      Ref<QueryDefObject> query = given.vt == VT_DISPATCH ? Unwrap<QueryDefObject>(given.pdispVal) : nullptr;
      if (!query) Throw(dao::errInvalidArgument, "Requery takes a QueryDef of this engine");
      // The query's SQL and parameters from now on.
      Ref<RecordsetObject> fresh = query->OpenRows(type_ == dao::dbOpenTable ? dao::dbOpenDynaset : type_, 0);
      TakeRowsOf(*fresh);
      return;
    }
    // Reopen would open a new table-type recordset, which Restartable reports as not allowed, so
    // this case is refused.
    if (type_ == dao::dbOpenTable) Throw(dao::errNotSupported, "a table-type recordset is not restartable");
    Ref<RecordsetObject> fresh = Reopen(type_);
    TakeRowsOf(*fresh);
  });
}

HRESULT RecordsetObject::OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) {
  return Get(*this, pprst, [&](auto*) {
    CheckOpen();
    // The type defaults to the recordset's own type, except that a table-type recordset derives a
    // dynaset.
    const long type = OptionalLong(Type).value_or(type_ == dao::dbOpenTable ? dao::dbOpenDynaset : type_);
    // The options are read as a number for the SQL path only; both table paths pass the Options
    // VARIANT as given.
    const long options = OptionalLong(Options).value_or(0);
    if (type == dao::dbOpenTable) {
      // dbOpenTable is allowed only from a table-type recordset with no source SQL. It then opens
      // the same table anew, and Filter and Sort are not applied.
      if (!sourceSql_.empty() || type_ != dao::dbOpenTable)
        Throw(dao::errInvalidArgument, "a table-type recordset opens a table, not a recordset's rows");
      *pprst = database_->OpenTableRecordset(schema_.name, ShortVariant(dao::dbOpenTable), Options).Detach();
      return;
    }
    // With no filter, sort or source SQL, the derived recordset is the whole table, opened by name
    // without any SQL.
    if (filter_.empty() && sort_.empty() && sourceSql_.empty()) {
      *pprst = database_->OpenTableRecordset(schema_.name, ShortVariant(static_cast<SHORT>(type)), Options).Detach();
      return;
    }
    *pprst = database_->OpenSqlRecordset(schema_.name, DerivedSql(), type, options, arguments_).Detach();
  });
}

HRESULT RecordsetObject::get_Filter(BSTR* pbstr) {
  return Get(*this, pbstr, [&] {
    if (type_ == dao::dbOpenTable) Throw(dao::errNotSupported, "a table-type recordset has no Filter");
    return NewBstr(filter_);
  });
}
// The condition is parsed before it is stored, so a text that does not parse throws and the old
// filter stays. DerivedSql reads filter_ when a recordset is opened from this one.
HRESULT RecordsetObject::put_Filter(BSTR Filter) {
  return Member(*this, [&] {
    CheckOpen();
    if (type_ == dao::dbOpenTable) Throw(dao::errNotSupported, "a table-type recordset has no Filter");
    std::string filter = Text(Filter);
    // An empty text clears the filter without being parsed.
    if (!filter.empty()) sql::ParseCondition(filter);
    filter_ = std::move(filter);
  });
}
HRESULT RecordsetObject::get_Sort(BSTR* pbstr) {
  return Get(*this, pbstr, [&] {
    if (type_ == dao::dbOpenTable || type_ == dao::dbOpenForwardOnly)
      Throw(dao::errNotSupported, "only dynasets and snapshots have a Sort");
    return NewBstr(sort_);
  });
}
HRESULT RecordsetObject::put_Sort(BSTR Sort) {
  return Member(*this, [&] {
    CheckOpen();
    // Sort follows Filter's pattern, but a forward-only recordset is refused as well.
    if (type_ == dao::dbOpenTable || type_ == dao::dbOpenForwardOnly)
      Throw(dao::errNotSupported, "only dynasets and snapshots have a Sort");
    std::string sort = Text(Sort);
    // An empty text clears the sort; any other text must parse as an ORDER BY list.
    if (!sort.empty()) CheckSort(sort);
    sort_ = std::move(sort);
  });
}

}  // namespace engine
