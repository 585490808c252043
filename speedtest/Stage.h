// The five figures of one run of the speed test, in the order in which every
// contender reports them: the table's definition, the fill, the forward walk,
// the backward walk, and the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace speedtest {

enum class Stage : std::size_t { Define, Fill, Forward, Backward, Total };

inline constexpr std::size_t StageCount = 5;

inline constexpr std::array<Stage, StageCount> AllStages{Stage::Define, Stage::Fill, Stage::Forward,
                                                         Stage::Backward, Stage::Total};

// The stage's name in tables, CSV and JSON.
constexpr std::string_view StageName(Stage S) {
  constexpr std::array<std::string_view, StageCount> Names{"define", "fill", "forward", "backward",
                                                           "total"};
  return Names[static_cast<std::size_t>(S)];
}

// One figure per stage, in milliseconds.
struct StageTimes {
  std::array<double, StageCount> Milliseconds{};

  double& operator[](Stage S) { return Milliseconds[static_cast<std::size_t>(S)]; }
  double operator[](Stage S) const { return Milliseconds[static_cast<std::size_t>(S)]; }
};

}  // namespace speedtest
