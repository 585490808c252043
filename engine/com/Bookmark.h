// Bookmarks: the bytes of a recordset's place, as DAO hands them out.
//
// A bookmark is a 16-byte VT_UI1 array: a tag ("DOAB"), the number of the
// recordset that made it (each recordset takes its own, process-wide), and
// the row's rowid, each in the machine's byte order. A bookmark is read
// back only by the recordset that made it: anything else (another
// recordset's, another size or type, no array) gives 3159.
#pragma once

#include <cstdint>

#include "platform/ole/SafeArray.h"

namespace engine {

class BookmarkCodec {
 public:
  // A codec with a number of its own.
  BookmarkCodec();

  // A new bookmark of rowid; throws std::bad_alloc when memory runs out.
  SAFEARRAY* Make(std::int64_t rowid) const;
  // The rowid of a bookmark this codec made (3159 for anything else).
  std::int64_t Read(SAFEARRAY* array) const;

 private:
  std::uint32_t number_;
};

}  // namespace engine
