// FindFirst, FindLast, FindNext and FindPrevious of a recordset.
#include <limits>

#include "engine/com/RecordsetObject.h"
#include "engine/session/DatabaseFile.h"

namespace engine {
namespace {

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

bool Forward(RecordsetObject::FindFrom from) {
  return from == RecordsetObject::FindFrom::First || from == RecordsetObject::FindFrom::Next;
}

}  // namespace

void RecordsetObject::ForgetFinder() {
  // The cursor may stand on a row of the finder's statement.
  if (cursor_.IsDynaset()) cursor_.Dynaset().ForgetFound();
  finder_.reset();
}

RowFinder& RecordsetObject::Finder(const std::string& criteria) {
  DatabaseFile& file = File();
  // This connection's own schema changes move the generation; another's
  // make SQLite prepare the statements again by themselves.
  const std::uint64_t schema = file.SchemaGeneration();
  if (!finder_ || finder_->Criteria() != criteria || finderSchema_ != schema) {
    ForgetFinder();
    RowFinder::Base base;
    // By rowid reads the table as it is now: not for a frozen snapshot.
    if (cursor_.IsDynaset() && !cursor_.Dynaset().Frozen()) base = RowFinder::Base{&base_, &baseField_};
    finder_ = std::make_unique<RowFinder>(file, schema_, criteria, base);
    finderSchema_ = schema;
  }
  return *finder_;
}

void RecordsetObject::Find(BSTR criteria, FindFrom from) {
  CheckOpen();
  // DAO: a table-type recordset seeks; a forward-only one cannot look back.
  if (type_ == dao::dbOpenTable) Throw(dao::errNotSupported, "a table-type recordset finds rows with Seek");
  if (type_ == dao::dbOpenForwardOnly) Throw(dao::errNotSupported, "Find on a forward-only recordset");
  RowFinder& finder = Finder(Text(criteria));
  EndEdit();
  const bool byRowid = cursor_.IsDynaset() && !cursor_.Dynaset().Frozen() && finder.ByRowid() &&
                       cursor_.Dynaset().Keys().Ascending();
  noMatch_ = !(byRowid ? FindByRowid(finder, from) : FindRowByRow(finder, from));
}

bool RecordsetObject::FindByRowid(RowFinder& finder, FindFrom from) {
  DynasetCursor& dynaset = cursor_.Dynaset();
  const bool forward = Forward(from);
  const bool onRow = !bof_ && !eof_ && dynaset.HasPosition();
  std::int64_t bound;
  switch (from) {
    case FindFrom::First: bound = kLowest; break;
    case FindFrom::Last: bound = kHighest; break;
    case FindFrom::Next:
      if (eof_ && !onRow) return false;
      if (!onRow) {
        bound = kLowest;
      } else {
        if (dynaset.Rowid() == kHighest) return false;
        bound = dynaset.Rowid() + 1;
      }
      break;
    case FindFrom::Previous:
    default:
      if (bof_ && !onRow) return false;
      if (!onRow) {
        bound = kHighest;
      } else {
        if (dynaset.Rowid() == kLowest) return false;
        bound = dynaset.Rowid() - 1;
      }
      break;
  }
  const Keyset& keys = dynaset.Keys();
  // The finder's statement is about to move: the current row is read
  // elsewhere from now on.
  dynaset.LeaveFound();
  for (;;) {
    const std::optional<std::int64_t> rowid = finder.NextRowid(bound, forward);
    // Left on a row (or not): the cursor holds the statement for its reset.
    dynaset.StandOnFound(&finder.Found(forward), false);
    if (!rowid) return false;
    // A row the keys do not hold (added since by others, or deleted here)
    // is passed over.
    if (const std::optional<std::int64_t> index = keys.IndexOf(*rowid); index && !keys.Removed(*index)) {
      dynaset.GoTo(*index);
      // The finder's statement stands on the row (it may be read from
      // there): the cursor resets it when it gives its read up.
      dynaset.StandOnFound(&finder.Found(forward), finder.WholeRows());
      Landed(true, true);
      return true;
    }
    if (*rowid == (forward ? kHighest : kLowest)) return false;
    bound = forward ? *rowid + 1 : *rowid - 1;
  }
}

bool RecordsetObject::FindRowByRow(RowFinder& finder, FindFrom from) {
  const bool forward = Forward(from);
  const bool onRow = HasCurrent();
  const bool wasBof = bof_, wasEof = eof_, wasDeleted = deleted_;
  const bool hadPosition = cursor_.HasPosition();
  const std::int64_t mark = hadPosition ? cursor_.Mark() : 0;
  bool landed;
  switch (from) {
    case FindFrom::First: landed = cursor_.First(); break;
    case FindFrom::Last: landed = cursor_.Last(); break;
    case FindFrom::Next: landed = onRow || hadPosition ? cursor_.Next() : (bof_ && !eof_) ? cursor_.First() : false; break;
    case FindFrom::Previous:
    default: landed = onRow || hadPosition ? cursor_.Previous() : (eof_ && !bof_) ? cursor_.Last() : false; break;
  }
  while (landed) {
    bool met = false;
    try {
      met = finder.Matches(cursor_);
    } catch (const DaoException& failure) {
      // A row deleted since the keys were read meets nothing.
      if (failure.Number() != dao::errRecordDeleted) throw;
    }
    if (met) {
      Landed(true, true);
      return true;
    }
    landed = forward ? cursor_.Next() : cursor_.Previous();
  }
  // No match: the current record stays what it was.
  if (hadPosition) {
    cursor_.StandAt(mark);
  } else {
    cursor_.Unplace(!wasEof);
  }
  bof_ = wasBof;
  eof_ = wasEof;
  deleted_ = wasDeleted;
  return false;
}

}  // namespace engine
