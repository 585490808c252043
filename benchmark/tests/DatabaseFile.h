// What a run left in Tempix.MDB, read straight from the file with SQLite.
#pragma once

#include <cstdint>
#include <string>

struct TTable1Contents {
  int64_t Rows = 0;
  int64_t MinCounter = 0;
  int64_t MaxCounter = 0;
  int64_t RowsNamedByCounter = 0;  // rows whose text is "Entry #<counter>"
  int64_t DistinctCounters = 0;
};

// Reads Table1 of the database file at Path; throws std::runtime_error with
// SQLite's message when it cannot.
TTable1Contents ReadTable1(const std::string& Path);
