// The comparison's figures as a text table for people, and the same figures
// as CSV and JSON for programs. Missing figures are blank in the table and
// CSV, and null in JSON.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "speedtest/Summary.h"

namespace speedtest {

// Where and when the figures were made.
struct MachineInfo {
  std::string Machine;  // processor, cores, memory, system
  std::string Date;     // ISO 8601, local time
};

// One table per record count: median milliseconds, nanoseconds per row, the
// ratio to the best C program and the ratio to the reference, stage by
// stage, with each contender's peak memory.
void WriteTable(std::ostream& Out, const CountSummary& Summary, int Runs);

// One line per record count, contender and stage:
// records,no_limit,contender,stage,runs,median_ms,ns_per_row,ratio_to_best,ratio_to_reference,
// peak_rss_kib,failure
void WriteCsv(std::ostream& Out, std::span<const CountSummary> Summaries);

void WriteJson(std::ostream& Out, std::span<const CountSummary> Summaries, int Runs,
               const MachineInfo& Machine);

// The figure of a number for the table and CSV: Decimals places, or blank.
std::string FormatNumber(std::optional<double> Value, int Decimals);

// A record count with thousands separators: 1,000,000.
std::string FormatCount(std::int64_t Count);

}  // namespace speedtest
