/*
 * Out-of-line recordset members. Each converts DAO's arguments first, then asks for the recordset
 * interface and forwards. Seek and FillCache check their argument counts before any DAO call, and
 * new recordsets or query definitions come back owned by the caller.
 */
#include "dao/DDRecordset.h"

#include <array>
#include <optional>

#include "com/Exceptions.h"
#include "dao/DDQueryDef.h"
#include "dao/DDSharedMembers.h"
#include "platform/ole/OwnedBstr.h"

// Member order frees FFields before the shell's handle (convention 6).
TDDRecordset::~TDDRecordset() = default;

// Cached fills FFields on success and leaves it empty on failure, so the next Fields asks DAO
// again.
TDDFields& TDDRecordset::LoadFields() {
  return ddcall::Cached(FFields, [this](dao::Fields** Out) { return DaoRecordset()->get_Fields(Out); });
}

std::unique_ptr<TDDRecordset> TDDRecordset::OpenRecordset(int32_t Type, int32_t Options) {
  return ddcall::OpenRecordset([this] { return DaoRecordset(); }, Type, Options);
}

// One body serves the four Find members: Member picks which DAO method receives the criteria BSTR.
void TDDRecordset::Find(HRESULT (dao::Recordset::*Member)(BSTR), std::string_view Criteria) {
  ddcall::Call([&] {
    OwnedBstr Text(Criteria);
    return (DaoRecordset()->*Member)(Text.get());
  });
}

void TDDRecordset::FindFirst(std::string_view Criteria) { Find(&dao::Recordset::FindFirst, Criteria); }

void TDDRecordset::FindLast(std::string_view Criteria) { Find(&dao::Recordset::FindLast, Criteria); }

void TDDRecordset::FindNext(std::string_view Criteria) { Find(&dao::Recordset::FindNext, Criteria); }

void TDDRecordset::FindPrevious(std::string_view Criteria) { Find(&dao::Recordset::FindPrevious, Criteria); }

void TDDRecordset::Seek(std::string_view Comparison, const std::vector<Variant>& Keys) {
  // Checked before any conversion: 14 keys raise here, 13 pass.
  if (Keys.size() > MaxSeekKeys) throw Exception("Range Out Of Bounds.");
  ddcall::Call([&] {
    // Private copies, so that nothing DAO is handed belongs to the caller.
    std::array<Variant, MaxSeekKeys> Copies;
    std::array<std::optional<ComArg>, MaxSeekKeys> Owners;
    std::array<VARIANT, MaxSeekKeys> Key;
    // Example: two keys fill Key[0] and Key[1] from Owners, and Key[2] to Key[12] are VT_EMPTY;
    // Owners live until DAO returns.
    for (std::size_t I = 0; I < MaxSeekKeys; ++I) {
      if (I < Keys.size()) {
        Copies[I] = Keys[I];
        Key[I] = Owners[I].emplace(Copies[I]).get();
      } else {
        Key[I] = ComArg::Empty().get();
      }
    }
    OwnedBstr ComparisonText(Comparison);
    return DaoRecordset()->Seek(ComparisonText.get(), Key[0], Key[1], Key[2], Key[3], Key[4], Key[5], Key[6], Key[7],
                                Key[8], Key[9], Key[10], Key[11], Key[12]);
  });
}

std::unique_ptr<TDDRecordset> TDDRecordset::Clone() {
  return ddcall::Create<TDDRecordset>([this](dao::Recordset** Out) { return DaoRecordset()->Clone(Out); });
}

void TDDRecordset::Requery(TDDQueryDef* NewQueryDef) {
  VARIANT QueryDef = ComArg::Empty().get();  // borrows what it will hold
  if (NewQueryDef != nullptr) {
    QueryDef.vt = VT_UNKNOWN;
    // Asked before the recordset, so its own message is raised first; no reference is added.
    QueryDef.punkVal = NewQueryDef->DaoQueryDef();
  }
  ComCheck(DaoRecordset()->Requery(QueryDef));
}

void TDDRecordset::MoveTo(int32_t Rows) { Move(Rows, nullptr); }

void TDDRecordset::Move(int32_t Rows, SAFEARRAY* StartBookmark) {
  // The bookmark is borrowed: Bookmark is never cleared, so the SAFEARRAY stays the caller's.
  VARIANT Bookmark = ComArg::Omitted().get();  // borrows what it will hold
  if (StartBookmark != nullptr) {
    Bookmark.vt = VT_ARRAY | VT_UI1;
    Bookmark.parray = StartBookmark;
  }
  ComCheck(DaoRecordset()->Move(Rows, Bookmark));
}

void TDDRecordset::FillCache(const std::vector<TDDValue>& Args) {
  if (Args.size() > MaxFillCacheArgs) throw Exception("Too Many Arguments");
  // Both borrow what they will hold.
  VARIANT Rows = ComArg::Omitted().get();
  VARIANT StartBookmark = ComArg::Omitted().get();
  // Example: {50} sends Rows as VT_I4 50 with an omitted bookmark; {"abc"} leaves both omitted.
  if (!Args.empty()) {
    if (const auto* Count = std::get_if<int32_t>(&Args[0])) {
      Rows.vt = VT_I4;
      Rows.lVal = *Count;
    }
  }
  if (Args.size() > 1) {
    const auto* Bookmark = std::get_if<Variant>(&Args[1]);
    if (Bookmark == nullptr) throw Exception("Invalid Bookmark Argument.");
    // The Variant's VARIANT is assigned as it stands and never cleared here.
    StartBookmark = Bookmark->Raw();
  }
  ComCheck(DaoRecordset()->FillCache(Rows, StartBookmark));
}

std::unique_ptr<TDDQueryDef> TDDRecordset::CopyQueryDef() {
  return ddcall::Create<TDDQueryDef>([this](dao::QueryDef** Out) { return DaoRecordset()->CopyQueryDef(Out); });
}

Variant TDDRecordset::GetRows(int32_t NumRows) {
  Variant Result;
  ddcall::Call([&] {
    ComArg Rows(NumRows);
    // DAO writes straight into Result's VARIANT; on failure Call raises and Result is never
    // returned.
    return DaoRecordset()->GetRows(Rows.get(), &Result.Raw());
  });
  return Result;
}
