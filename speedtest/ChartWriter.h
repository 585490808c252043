// Draws the comparison's figures with Qt Charts into PNG files. Needs a
// QApplication; works on the offscreen platform.
#pragma once

#include <filesystem>
#include <span>

#include "speedtest/ReportWriters.h"
#include "speedtest/Summary.h"

namespace speedtest {

// A grid of bar charts: one row per record count, one chart per stage with a
// bar per contender (median milliseconds), and one of peak memory.
// Throws std::runtime_error when the file cannot be written.
void DrawStageCharts(const std::filesystem::path& File, std::span<const CountSummary> Summaries,
                     int Runs, const MachineInfo& Machine);

// Nanoseconds per row against the record count (logarithmic), one chart per
// stage but the definition, a line per contender. Meant for two counts or
// more. Throws std::runtime_error when the file cannot be written.
void DrawPerRowCharts(const std::filesystem::path& File, std::span<const CountSummary> Summaries,
                      int Runs, const MachineInfo& Machine);

}  // namespace speedtest
