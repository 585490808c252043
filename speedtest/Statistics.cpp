/*
 * Works on copies and optionals, so a caller never sees a zero standing in for a missing figure.
 */
#include "speedtest/Statistics.h"

#include <algorithm>
#include <vector>

namespace speedtest {

std::optional<double> Median(std::span<const double> Samples) {
  if (Samples.empty())
    return std::nullopt;
  std::vector<double> Sorted(Samples.begin(), Samples.end());
  std::sort(Sorted.begin(), Sorted.end());
  const std::size_t Middle = Sorted.size() / 2;
  if (Sorted.size() % 2 == 1)
    return Sorted[Middle];
  // With an even count the middle two are averaged: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives
  // 2.5.
  return (Sorted[Middle - 1] + Sorted[Middle]) / 2.0;
}

std::optional<double> NanosecondsPerRow(double Milliseconds, std::int64_t Rows) {
  if (Rows <= 0)
    return std::nullopt;
  // Multiplying by 1.0e6 turns milliseconds into nanoseconds: 5 ms over 10,000 rows is 500 ns per
  // row.
  return Milliseconds * 1.0e6 / static_cast<double>(Rows);
}

std::optional<double> Ratio(std::optional<double> Value, std::optional<double> Reference) {
  if (!Value || !Reference || *Reference <= 0.0)
    return std::nullopt;
  return *Value / *Reference;
}

}  // namespace speedtest
