// GetRows, and the read-ahead cache of a dynaset (CacheSize, CacheStart,
// FillCache).
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/com/Arguments.h"
#include "engine/com/RecordsetObject.h"
#include "platform/ole/SafeArray.h"

namespace engine {
namespace {

// Owns the VARIANTs read so far until they move into the array.
struct ReadValues {
  std::vector<VARIANT> values;
  ~ReadValues() {
    for (VARIANT& value : values) VariantClear(&value);
  }
};

}  // namespace

void RecordsetObject::ReadRows(long wanted, VARIANT* out) {
  CheckOpen();
  if (wanted < 0) Throw(dao::errInvalidArgument, "GetRows: a negative number of rows");
  EndEdit();
  const std::size_t fields = schema_.fields.size();
  ReadValues read;
  // Room for the rows asked for, up to a bound: no copy while they come in.
  constexpr long kMostReserved = 4096;
  read.values.reserve(static_cast<std::size_t>(std::min(wanted, kMostReserved)) * fields);
  long rows = 0;
  while (rows < wanted && HasCurrent()) {
    const std::size_t start = read.values.size();
    try {
      for (std::size_t i = 0; i < fields; ++i) {
        // Zeroed: VT_EMPTY, as VariantInit leaves it.
        read.values.emplace_back();
        ToVariant(cursor_.Column(static_cast<int>(i)), schema_.fields[i], &read.values.back());
      }
    } catch (const DaoException& failure) {
      // A row that another session deleted ends the rows given, as in DAO.
      if (failure.Number() != dao::errRecordDeleted) throw;
      for (std::size_t i = start; i < read.values.size(); ++i) VariantClear(&read.values[i]);
      read.values.resize(start);
      break;
    }
    ++rows;
    Landed(cursor_.Next(), true);
  }
  const SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(fields), 0}, {static_cast<ULONG>(rows), 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  if (!array) throw std::bad_alloc();
  if (!read.values.empty()) {
    // The values move into the array whole: it owns them from here.
    std::memcpy(array->pvData, read.values.data(), read.values.size() * sizeof(VARIANT));
    read.values.clear();
  }
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array;
}

HRESULT RecordsetObject::GetRows(VARIANT NumRows, VARIANT* pvar) {
  return Get(*this, pvar, [&](auto*) {
    const VARIANT& rows = Deref(NumRows);
    ReadRows(OptionalLong(rows).value_or(1), pvar);
  });
}

DynasetCursor& RecordsetObject::CachedDynaset() {
  CheckOpen();
  if (type_ != dao::dbOpenDynaset || !cursor_.IsDynaset()) Throw(dao::errNotSupported, "only a dynaset keeps a cache");
  return cursor_.Dynaset();
}

HRESULT RecordsetObject::get_CacheSize(LONG* pl) {
  return Get(*this, pl, [&] { return static_cast<LONG>(CachedDynaset().CacheSize()); });
}
HRESULT RecordsetObject::put_CacheSize(LONG CacheSize) {
  return Member(*this, [&] { CachedDynaset().SetCacheSize(CacheSize); });
}
HRESULT RecordsetObject::get_CacheStart(SAFEARRAY** ppsa) {
  return Get(*this, ppsa, [&](auto*) { *ppsa = bookmarks_.Make(CachedDynaset().CacheStart()); });
}
HRESULT RecordsetObject::put_CacheStart(SAFEARRAY** psa) {
  return Member(*this, [&] {
    DynasetCursor& dynaset = CachedDynaset();
    if (!psa) Throw(dao::errInvalidBookmark);
    dynaset.SetCacheStart(bookmarks_.Read(*psa));
  });
}
HRESULT RecordsetObject::FillCache(VARIANT Rows, VARIANT StartBookmark) {
  return Member(*this, [&] {
    DynasetCursor& dynaset = CachedDynaset();
    const long rows = OptionalLong(Rows).value_or(dynaset.CacheSize());
    std::int64_t start = dynaset.CacheStart();
    const VARIANT& mark = Deref(StartBookmark);
    if (!IsOmitted(mark) && mark.vt != VT_EMPTY) {
      if (mark.vt != (VT_ARRAY | VT_UI1)) Throw(dao::errInvalidBookmark);
      start = bookmarks_.Read(mark.parray);
    }
    if (rows < 0) Throw(dao::errInvalidArgument, "FillCache: a negative number of rows");
    dynaset.FillCache(start, rows);
  });
}

}  // namespace engine
