// RowLocks: the rows that recordsets hold for their Edit (LockEdits True,
// DAO's pessimistic locking), for every session of the process.
//
// A recordset that edits a row takes the row's lock at Edit and gives it
// back when the edit ends (Update, CancelUpdate, a move, Close); while it
// holds it, another session's Edit of the row, and its Update or Delete of
// it through a recordset, give 3260. A session never blocks itself: its
// own recordsets see each other's changes at Update (3197 for a dynaset).
//
// Tables: a recordset opened with dbDenyWrite keeps other sessions from
// writing the table through recordsets (3260), one opened with dbDenyRead
// keeps them from opening recordsets on it (3262); either is refused
// (3262) while another session denies the table already.
//
// Rows are named by their file (device and inode: two paths to one file
// are one), table (as its name folds) and rowid. The locks live in this
// process: another program's recordsets do not see them (they meet the
// optimistic check at Update instead).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace engine {

class RowLocks {
 public:
  struct Row {
    dev_t device;
    ino_t inode;
    std::string table;  // folded
    std::int64_t rowid;
    bool operator<(const Row& other) const {
      return std::tie(device, inode, rowid, table) < std::tie(other.device, other.inode, other.rowid, other.table);
    }
  };

  static RowLocks& OfProcess();

  // Takes row for owner of session: 3260 when another session holds it.
  void Take(const Row& row, const void* session, const void* owner);
  // Gives back what owner holds of row.
  void Release(const Row& row, const void* owner);
  // 3260 when a session other than session holds row.
  void CheckFree(const Row& row, const void* session);

  // The table of row (its rowid aside).
  void DenyTable(const Row& table, bool read, const void* session, const void* owner);
  void ReleaseTable(const Row& table, const void* owner);
  // 3262 when another session denies reading the table.
  void CheckTableReadable(const Row& table, const void* session);
  // 3260 when another session denies writing the table; costs a load
  // while no table is denied.
  void CheckTableWritable(const Row& table, const void* session) {
    if (denied_.load(std::memory_order_relaxed) != 0) CheckTableWritableLocked(table, session);
  }

 private:
  struct Holder {
    const void* session;
    const void* owner;
  };
  struct Denial {
    bool read;
    const void* session;
    const void* owner;
  };
  void CheckTableWritableLocked(const Row& table, const void* session);

  std::mutex mutex_;
  std::map<Row, Holder> held_;
  std::multimap<Row, Denial> denials_;  // rowid 0
  std::atomic<int> denied_{0};
};

}  // namespace engine
