// One DAO recordset: the cursor through which rows are added, edited, found,
// sought and walked. The conventions of dao/DDObject.h hold for every member.
//
// The wrapper keeps none of DAO's state (current row, edit mode, open or
// closed): BOF and EOF ask DAO on every call, and after Close every member
// is still forwarded and DAO's result decides. The destructor never calls
// Close.
//
// The members that a walk or a fill calls once per row (AddNew, Fields,
// Update, EOF, BOF, MoveNext, MovePrevious) make exactly one DAO call and
// allocate nothing; Fields calls DAO and allocates on its first call only.
#pragma once

// <cstdio> defines EOF as a macro. It is included here first and the macro
// is then removed, so that the recordset's EOF member can bear DAO's name.
// Code that needs the macro after this header can use std::char_traits<char>::eof().
#include <cstdio>
#undef EOF

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "com/Exceptions.h"
#include "com/Marshal.h"
#include "com/Variant.h"
#include "dao/DDObject.h"
#include "dao/Export.h"
#include "platform/dao/DaoInterfaces.h"

class TDDQueryDef;

// One entry of FillCache's argument list; its kind is the alternative held:
// an integer, program text or a Variant.
using TDDValue = std::variant<int32_t, std::string, Variant>;

struct DAO_API TDDRecordsetKind {
  static constexpr const char* Message = "Invalid Dao Recordset Interface.";
};

class DAO_API TDDRecordset final : public TDDShell<dao::Recordset, TDDRecordsetKind> {
 public:
  // Seek takes at most this many keys.
  static constexpr std::size_t MaxSeekKeys = 13;
  // FillCache takes at most this many entries: the rows, then the bookmark.
  static constexpr std::size_t MaxFillCacheArgs = 2;

  using TDDShell::TDDShell;
  ~TDDRecordset() override;

  dao::Recordset* DaoRecordset() const { return Dao(); }

  bool BOF() const {
    VARIANT_BOOL Value = VARIANT_FALSE;
    ComCheck(DaoRecordset()->get_BOF(&Value));
    return FromVariantBool(Value);
  }
  bool EOF() const {
    VARIANT_BOOL Value = VARIANT_FALSE;
    ComCheck(DaoRecordset()->get_EOF(&Value));
    return FromVariantBool(Value);
  }
  TDDFields& Fields() { return FFields ? *FFields : LoadFields(); }

  void CancelUpdate() { ComCheck(DaoRecordset()->CancelUpdate()); }
  void AddNew() { ComCheck(DaoRecordset()->AddNew()); }
  void Close() { ComCheck(DaoRecordset()->Close()); }
  std::unique_ptr<TDDRecordset> OpenRecordset(int32_t Type, int32_t Options);
  void Delete() { ComCheck(DaoRecordset()->Delete()); }
  void Edit() { ComCheck(DaoRecordset()->Edit()); }
  void FindFirst(std::string_view Criteria);
  void FindLast(std::string_view Criteria);
  void FindNext(std::string_view Criteria);
  void FindPrevious(std::string_view Criteria);
  void MoveFirst() { ComCheck(DaoRecordset()->MoveFirst()); }
  void MoveLast() { ComCheck(DaoRecordset()->MoveLast()); }
  void MoveNext() { ComCheck(DaoRecordset()->MoveNext()); }
  void MovePrevious() { ComCheck(DaoRecordset()->MovePrevious()); }
  // Sends Comparison and exactly MaxSeekKeys keys: the given ones converted
  // from private copies, the rest VT_EMPTY. More keys than that raise
  // Exception "Range Out Of Bounds." and DAO is not called.
  void Seek(std::string_view Comparison, const std::vector<Variant>& Keys);
  void Update() { ComCheck(DaoRecordset()->Update()); }
  std::unique_ptr<TDDRecordset> Clone();
  // Passes NewQueryDef's interface (borrowed, asked for first) as VT_UNKNOWN,
  // or VT_EMPTY when there is none.
  void Requery(TDDQueryDef* NewQueryDef = nullptr);
  // Move with an omitted start bookmark.
  void MoveTo(int32_t Rows);
  // StartBookmark is borrowed for the call; null sends an omitted bookmark.
  void Move(int32_t Rows, SAFEARRAY* StartBookmark);
  // Args: an integer first entry gives the rows (any other kind leaves them
  // omitted); a second entry must be a Variant holding the start bookmark,
  // passed as it is. More than MaxFillCacheArgs entries raise Exception
  // "Too Many Arguments"; a second entry that is no Variant raises Exception
  // "Invalid Bookmark Argument."; DAO is then not called.
  void FillCache(const std::vector<TDDValue>& Args = {});
  std::unique_ptr<TDDQueryDef> CopyQueryDef();
  // DAO's result as DAO gave it, unconverted, owned by the caller.
  Variant GetRows(int32_t NumRows);

 private:
  TDDFields& LoadFields();
  // FindFirst, FindLast, FindNext and FindPrevious: Criteria as a BSTR.
  void Find(HRESULT (dao::Recordset::*Member)(BSTR), std::string_view Criteria);

  std::unique_ptr<TDDFields> FFields;
};
