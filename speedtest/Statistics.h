// The arithmetic of the comparison: medians over runs, time per row, and
// ratios to the reference. Missing figures are std::nullopt, never 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace speedtest {

// The median of Samples (the mean of the middle two when their number is
// even); std::nullopt when there are none.
std::optional<double> Median(std::span<const double> Samples);

// Nanoseconds per row for a span of Milliseconds over Rows rows;
// std::nullopt when Rows is not positive.
std::optional<double> NanosecondsPerRow(double Milliseconds, std::int64_t Rows);

// Value / Reference; std::nullopt when either is missing or the reference is
// not positive.
std::optional<double> Ratio(std::optional<double> Value, std::optional<double> Reference);

}  // namespace speedtest
